import { useEffect, useId, useRef, type KeyboardEvent } from 'react';
import { CaretDownIcon } from '../../components/icons';
import { classes } from '../../components/styles';
import { sessionTypes } from '../../lib/session-types';
import { sessionTypeLabel } from './capture-text';

export interface CaptureTypeMenuProps {
  typeId: string;
  open: boolean;
  onToggle: () => void;
  onChoose: (typeId: string) => void;
}

const menuItems = (menu: HTMLElement | null) => [
  ...(menu?.querySelectorAll<HTMLButtonElement>('[role="menuitemradio"]') ?? []),
];

// Focus on the item of the current type, or the first.
function focusCurrent(menu: HTMLElement | null) {
  const all = menuItems(menu);
  (all.find((item) => item.dataset.selected === 'true') ?? all[0])?.focus();
}

// The draft's session type as a menu button. Arrow keys move within the open menu; a choice, Escape or a
// press anywhere outside it closes it (Escape handled here goes no further, so the view stays).
export function CaptureTypeMenu({ typeId, open, onToggle, onChoose }: CaptureTypeMenuProps) {
  const id = useId();
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const wasOpen = useRef(open);

  // Opening moves focus onto the current type, as a menu does.
  useEffect(() => {
    if (open && !wasOpen.current) focusCurrent(menu.current);
    wasOpen.current = open;
  }, [open]);

  const anchor = useRef<HTMLDivElement>(null);
  const toggle = useRef(onToggle);
  toggle.current = onToggle;
  useEffect(() => {
    if (!open) return;
    const onPress = (event: PointerEvent) => {
      if (!anchor.current?.contains(event.target as Node)) toggle.current();
    };
    document.addEventListener('pointerdown', onPress, true);
    return () => document.removeEventListener('pointerdown', onPress, true);
  }, [open]);

  const closeOnEscape = (event: KeyboardEvent) => {
    if (event.key !== 'Escape' || !open) return false;
    event.preventDefault();
    event.stopPropagation();
    onToggle();
    button.current?.focus();
    return true;
  };

  const onButtonKeyDown = (event: KeyboardEvent) => {
    if (closeOnEscape(event)) return;
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    if (open) focusCurrent(menu.current);
    else onToggle();
  };

  const onMenuKeyDown = (event: KeyboardEvent) => {
    if (closeOnEscape(event)) return;
    const all = menuItems(menu.current);
    const at = all.indexOf(document.activeElement as HTMLButtonElement);
    const target = {
      ArrowDown: all[(at + 1) % all.length],
      ArrowUp: all[(at - 1 + all.length) % all.length],
      Home: all[0],
      End: all[all.length - 1],
    }[event.key];
    if (!target) return;
    event.preventDefault();
    target.focus();
  };

  const choose = (chosen: string) => {
    onChoose(chosen);
    button.current?.focus();
  };

  return (
    <div className="captureTypeBox">
      <span className="captureTypeWord" id={`${id}-word`}>
        Type
      </span>
      <div className="captureTypeAnchor" ref={anchor}>
        <button
          ref={button}
          id={`${id}-button`}
          type="button"
          className={classes('captureTypeButton', open && 'captureTypeButtonOpen')}
          aria-haspopup="menu"
          aria-expanded={open}
          aria-controls={open ? `${id}-menu` : undefined}
          aria-labelledby={`${id}-word ${id}-button`}
          onClick={onToggle}
          onKeyDown={onButtonKeyDown}
        >
          <span className="captureTypeButtonLabel">{sessionTypeLabel(typeId)}</span>
          <CaretDownIcon />
        </button>
        {open && (
          <div
            ref={menu}
            id={`${id}-menu`}
            role="menu"
            aria-labelledby={`${id}-word`}
            className="captureTypeMenu"
            onKeyDown={onMenuKeyDown}
          >
            {sessionTypes.map((type) => {
              const selected = type.id === typeId;
              return (
                <button
                  key={type.id}
                  type="button"
                  role="menuitemradio"
                  aria-checked={selected}
                  tabIndex={-1}
                  className="quick-capture-type-option"
                  data-selected={selected ? 'true' : 'false'}
                  onClick={() => choose(type.id)}
                >
                  {type.label}
                </button>
              );
            })}
          </div>
        )}
      </div>
    </div>
  );
}
