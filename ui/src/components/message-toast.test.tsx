import { act, render } from '@testing-library/react';
import { MessageToast, toastMilliseconds } from './message-toast';

const toast = () => document.querySelector('[data-testid="message-toast"]');

describe('the bottom message line', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('shows the latest message for a few seconds, an error before a status, and the same text again when repeated', () => {
    const { rerender } = render(<MessageToast messages={{ status: 'Moved action to In Progress.', error: '' }} />);
    expect(toast()).toHaveTextContent('Moved action to In Progress.');
    expect(toast()).toHaveClass('messageToast-status');
    act(() => vi.advanceTimersByTime(toastMilliseconds));
    expect(toast()).toBeNull();

    rerender(<MessageToast messages={{ status: 'Moved action to In Progress.', error: '' }} />);
    expect(toast()).toHaveTextContent('Moved action to In Progress.');

    rerender(<MessageToast messages={{ status: 'Saved.', error: 'Disk full' }} />);
    expect(toast()).toHaveTextContent('Disk full');
    expect(toast()).toHaveClass('messageToast-error');

    rerender(<MessageToast messages={{ status: '', error: '' }} />);
    expect(toast()).toBeNull();
  });
});
