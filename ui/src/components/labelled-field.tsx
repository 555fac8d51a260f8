import { useLayoutEffect, useRef } from 'react';
import { styles } from './styles';
import { useZoomFactor } from './zoom-frame';

export interface LabelledFieldProps {
  id: string;
  label: string;
  value: string;
  placeholder: string;
  onChange: (text: string) => void;
  // Several lines in a text area, or one line in an input.
  multiline?: boolean;
  // A text area that grows with its text, up to the window's height.
  grows?: boolean;
}

// The height a growing text area takes: its text's height, at least its resting height, at most what the
// window shows at this zoom less a margin, so its label stays in sight.
export function grownHeight(textHeight: number, restingHeight: number, windowHeight: number, zoom: number): number {
  const most = Math.max(restingHeight, windowHeight / zoom - 120);
  return Math.min(Math.max(textHeight, restingHeight), most);
}

const restingTextAreaHeight = 88;

// A field's label above its text box, as the forms of the screens draw it.
export function LabelledField({ id, label, value, placeholder, onChange, multiline = false, grows = false }: LabelledFieldProps) {
  const zoom = useZoomFactor();
  const box = useRef<HTMLTextAreaElement & HTMLInputElement>(null);
  useLayoutEffect(() => {
    const element = box.current;
    if (!grows || !multiline || !element) return;
    element.style.height = 'auto';
    // The scroll height leaves out the borders, which the box's height (border-box) includes.
    const borders = element.offsetHeight - element.clientHeight;
    element.style.height = `${grownHeight(element.scrollHeight + borders, restingTextAreaHeight, window.innerHeight, zoom)}px`;
  }, [grows, multiline, value, zoom]);
  const Box = multiline ? 'textarea' : 'input';
  return (
    <>
      <label className={styles.label} htmlFor={id}>
        {label}
      </label>
      <Box
        ref={box}
        id={id}
        className={multiline ? styles.textarea : styles.input}
        value={value}
        placeholder={placeholder}
        onChange={(event) => onChange(event.target.value)}
      />
    </>
  );
}
