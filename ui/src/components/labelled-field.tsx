import { styles } from './styles';

export interface LabelledFieldProps {
  id: string;
  label: string;
  value: string;
  placeholder: string;
  onChange: (text: string) => void;
  // Several lines in a text area, or one line in an input.
  multiline?: boolean;
}

// A field's label above its text box, as the forms of the screens draw it.
export function LabelledField({ id, label, value, placeholder, onChange, multiline = false }: LabelledFieldProps) {
  const Box = multiline ? 'textarea' : 'input';
  return (
    <>
      <label className={styles.label} htmlFor={id}>
        {label}
      </label>
      <Box
        id={id}
        className={multiline ? styles.textarea : styles.input}
        value={value}
        placeholder={placeholder}
        onChange={(event) => onChange(event.target.value)}
      />
    </>
  );
}
