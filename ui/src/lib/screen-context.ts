import type { invoke } from './bridge';

// The screen's status line (green) and error line (red).
export interface ScreenMessages {
  status: string;
  error: string;
}

export const noMessages: ScreenMessages = { status: '', error: '' };

// A handler clears the lines first, then shows its success text or the host's error text.
export type MessagesAction =
  | { type: 'messagesCleared'; keepStatus?: boolean }
  | { type: 'statusShown'; status: string }
  | { type: 'failed'; error: string };

export function messagesReducer(state: ScreenMessages, action: MessagesAction): ScreenMessages {
  switch (action.type) {
    case 'messagesCleared':
      return { error: '', status: action.keepStatus ? state.status : '' };
    case 'statusShown':
      return { ...state, status: action.status };
    case 'failed':
      return { ...state, error: action.error };
  }
}

// The host's error text, shown as it was sent.
export function errorText(failure: unknown): string {
  return String(failure);
}

// What every feature of a screen works with: the vorrel it shows, the door to the host and the screen's two
// message lines. A feature makes its handlers as a function of this context and of its own slice.
export interface ScreenContext {
  path: string;
  invoke: typeof invoke;
  clearMessages: (options?: { keepStatus: boolean }) => void;
  showStatus: (status: string) => void;
  showError: (failure: unknown) => void;
}

export function screenContext(
  path: string,
  report: (action: MessagesAction) => void,
  call: typeof invoke,
): ScreenContext {
  return {
    path,
    invoke: call,
    clearMessages: (options) => report({ type: 'messagesCleared', keepStatus: options?.keepStatus }),
    showStatus: (status) => report({ type: 'statusShown', status }),
    showError: (failure) => report({ type: 'failed', error: errorText(failure) }),
  };
}

// A feature's part of the screen's state: read as it is when a handler runs, changed only by the feature's
// own named actions.
export interface Slice<S, A> {
  state: () => S;
  dispatch: (action: A) => void;
}
