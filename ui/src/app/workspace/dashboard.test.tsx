import { fireEvent, render, screen, within } from '@testing-library/react';
import type { MediaRecord, SessionListEntry } from '../../lib/types';
import { groupMediaByCategory, groupSessionsByType } from '../workspace/workspace-derived';
import { Dashboard, type DashboardProps } from './dashboard';
import { galleryLayerPlacement } from '../../features/media/media-gallery-card';

const session = (n: number, session_type: string): SessionListEntry => ({
  title: `Session ${n}`,
  file_name: `${n}.md`,
  path: `/v/sessions/${n}.md`,
  timestamp: 1700000000 + n,
  session_type,
});

const media = (name: string, category: string, media_type = 'image'): MediaRecord => ({
  file_name: name,
  path: `/v/media/${category}/1/${name}`,
  category,
  media_type,
  timestamp: 1,
  display_name: '',
  caption: '',
});

function renderDashboard(sessions: SessionListEntry[], mediaLibrary: MediaRecord[], extra: Partial<DashboardProps> = {}) {
  const props: DashboardProps = {
    projectDirection: { goal: '', stage: '', problem: '', constraints: '', next_action: '' },
    sessions,
    sessionsByType: groupSessionsByType(sessions),
    mediaLibrary,
    mediaByCategory: groupMediaByCategory(mediaLibrary),
    listsReady: true,
    status: '',
    error: '',
    onToggleToolDock: vi.fn(),
    onStartStandaloneSession: vi.fn(),
    onEditDirection: vi.fn(),
    onOpenSessionCategory: vi.fn(),
    onOpenMediaCategory: vi.fn(),
    contextPackGeneratedAt: '',
    contextPackPath: '',
    onGenerateContextPack: vi.fn(),
    onOpenContextPack: vi.fn(),
    onCopyContextPack: vi.fn(),
    showExternalTools: false,
    onToggleExternalTools: vi.fn(),
    onOpenFolder: vi.fn(),
    onOpenVSCode: vi.fn(),
    vorrelName: 'Arm',
    vorrelPath: '/v',
    activeProjectNextActions: [],
    onCompleteAction: vi.fn(),
    onDeleteAction: vi.fn(),
    onMoveAction: vi.fn(),
    onOpenActionSession: vi.fn(),
    onRestoreCompletedAction: vi.fn(),
    onDeleteCompletedAction: vi.fn(),
    ...extra,
  };
  render(<Dashboard {...props} />);
  return props;
}

const timeline = () => within(screen.getByRole('region', { name: 'Session Timeline' }));
const library = () => within(screen.getByRole('region', { name: 'Media Library' }));

describe('Session Timeline', () => {
  it.each([
    [1, 0],
    [2, 1],
    [3, 2],
    [5, 2],
  ])('one type with %d sessions: one card with %d tilted layers', (count, layers) => {
    const sessions = Array.from({ length: count }, (_, i) => session(i, 'Test / Debug'));
    renderDashboard(sessions, []);
    const cards = timeline().getAllByRole('button');
    expect(cards).toHaveLength(1);
    expect(cards[0]).toHaveTextContent('Test / Debug');
    expect(cards[0].querySelectorAll('.stackLayer')).toHaveLength(layers);
    expect(cards[0]).toHaveTextContent(count === 1 ? '1 session' : `${count} sessions`);
    expect(cards[0]).toHaveTextContent('Session 0');
  });

  it('orders cards by catalogue, counts unknown types under Other and opens by id', () => {
    const props = renderDashboard([session(1, 'Other'), session(2, 'mystery'), session(3, 'design-cad')], []);
    const cards = timeline().getAllByRole('button');
    expect(cards.map((card) => card.querySelector('.stackLabel')?.textContent)).toEqual(['Design / CAD', 'Other']);
    expect(cards[1]).toHaveTextContent('2 sessions');
    fireEvent.click(cards[1]);
    expect(props.onOpenSessionCategory).toHaveBeenCalledWith('other');
  });

  it('reads "No sessions yet." while the Media Library shows its cards, and the other way round', () => {
    renderDashboard([], [media('a.png', 'x')]);
    expect(timeline().getByText('No sessions yet.')).toBeInTheDocument();
    expect(library().getAllByRole('button')).toHaveLength(1);
  });

  it('shows an unknown time for a session without a timestamp', () => {
    renderDashboard([{ ...session(1, 'Other'), timestamp: 0 }], []);
    expect(timeline().getByText('Unknown time')).toBeInTheDocument();
    expect(library().getByText('No media attached yet.')).toBeInTheDocument();
  });
});

describe('Media Library', () => {
  it('draws one card per category in first-occurrence order with up to three layers', () => {
    const items = [
      media('1.png', 'build-assembly'),
      media('2.mp4', 'build-assembly', 'video'),
      media('3.pdf', 'build-assembly', 'pdf'),
      media('4.png', 'build-assembly'),
      media('5.png', ''),
    ];
    const props = renderDashboard([], items);
    const cards = library().getAllByRole('button');
    expect(cards.map((card) => card.querySelector('.stackLabel')?.textContent)).toEqual(['Build Assembly', 'Other']);
    expect(cards[0]).toHaveTextContent('4 media items');
    expect(cards[1]).toHaveTextContent('1 media item');
    const layers = cards[0].querySelectorAll('.galleryLayer');
    expect(layers).toHaveLength(3);
    expect(cards[0].querySelector('img')?.getAttribute('src')).toBe('asset://localhost/v/media/build-assembly/1/1.png');
    const video = cards[0].querySelector('video');
    expect(video?.muted).toBe(true);
    expect(video?.hasAttribute('controls')).toBe(false);
    expect(video?.hasAttribute('autoplay')).toBe(false);
    expect(cards[0]).toHaveTextContent('PDF');
    fireEvent.click(cards[0]);
    expect(props.onOpenMediaCategory).toHaveBeenCalledWith('build-assembly', items.slice(0, 4));
  });

  it.each([
    [0, 3, {}],
    [1, 3, { transform: 'translate(8px, 10px) rotate(4deg)', opacity: 0.7 }],
    [1, 2, { transform: 'translate(0, 10px)', opacity: 0.7 }],
    [2, 3, { transform: 'translate(-8px, 10px) rotate(-4deg)', opacity: 0.58 }],
  ])('layer %d of %d is placed as %j', (index, count, placement) => {
    expect(galleryLayerPlacement(index, count)).toEqual(placement);
  });
});

describe('the direction panel', () => {
  it('shows the cut goal collapsed and the full context expanded', () => {
    const goal = `${'x'.repeat(261)}`;
    renderDashboard([], [], {
      projectDirection: { goal, stage: '', problem: 'Heavy', constraints: '', next_action: '' },
    });
    expect(screen.getByText(`${'x'.repeat(260)} ...`)).toBeInTheDocument();
    expect(screen.queryByText('Heavy')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Show full project context' }));
    expect(screen.getByText(goal)).toBeInTheDocument();
    expect(screen.getByText('No current stage documented.')).toBeInTheDocument();
    expect(screen.getByText('Heavy')).toBeInTheDocument();
    expect(screen.getByText('No constraints listed yet.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Hide full project context' }));
    expect(screen.queryByText('Heavy')).toBeNull();
  });
});
