import { fireEvent, render, screen, within } from '@testing-library/react';
import type { SessionListEntry } from '../../lib/types';
import { sessionSummaryOf } from '../../test/summaries';
import { SessionTimeline } from './session-timeline';

const session = (n: number, session_type: string): SessionListEntry => ({
  title: `Session ${n}`,
  file_name: `${n}.md`,
  path: `/v/sessions/${n}.md`,
  timestamp: 1700000000 + n,
  session_type,
});

function renderTimeline(sessions: SessionListEntry[]) {
  const onOpenCategory = vi.fn();
  render(<SessionTimeline summary={sessionSummaryOf(sessions)} summarized onOpenCategory={onOpenCategory} />);
  return onOpenCategory;
}

const timeline = () => within(screen.getByRole('region', { name: 'Session Timeline' }));

describe('Session Timeline', () => {
  it.each([
    [1, 0],
    [2, 1],
    [3, 2],
    [5, 2],
  ])('one type with %d sessions: one card with %d tilted layers', (count, layers) => {
    const sessions = Array.from({ length: count }, (_, i) => session(i, 'Test / Debug'));
    renderTimeline(sessions);
    const cards = timeline().getAllByRole('button');
    expect(cards).toHaveLength(1);
    expect(cards[0]).toHaveTextContent('Test / Debug');
    expect(cards[0].querySelectorAll('.stackLayer')).toHaveLength(layers);
    expect(cards[0]).toHaveTextContent(count === 1 ? '1 session' : `${count} sessions`);
    expect(cards[0]).toHaveTextContent('Session 0');
  });

  it('orders cards by catalogue, counts unknown types under Other and opens by id', () => {
    const onOpenCategory = renderTimeline([session(1, 'Other'), session(2, 'mystery'), session(3, 'design-cad')]);
    const cards = timeline().getAllByRole('button');
    expect(cards.map((card) => card.querySelector('.stackLabel')?.textContent)).toEqual(['Design / CAD', 'Other']);
    expect(cards[1]).toHaveTextContent('2 sessions');
    fireEvent.click(cards[1]);
    expect(onOpenCategory).toHaveBeenCalledWith('other');
  });

  it('reads "No sessions yet." without sessions', () => {
    renderTimeline([]);
    expect(timeline().getByText('No sessions yet.')).toBeInTheDocument();
  });

  it('shows an unknown time for a session without a timestamp', () => {
    renderTimeline([{ ...session(1, 'Other'), timestamp: 0 }]);
    expect(timeline().getByText('Unknown time')).toBeInTheDocument();
  });

  it('is busy until the list has been loaded', () => {
    render(<SessionTimeline summary={[]} summarized={false} onOpenCategory={() => undefined} />);
    expect(screen.getByRole('region', { name: 'Session Timeline' })).toHaveAttribute('aria-busy', 'true');
  });
});
