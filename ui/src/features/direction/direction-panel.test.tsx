import { fireEvent, render, screen } from '@testing-library/react';
import { DirectionPanel } from './direction-panel';

describe('the direction panel', () => {
  it('shows the cut goal collapsed and the full context expanded', () => {
    const goal = `${'x'.repeat(261)}`;
    render(
      <DirectionPanel
        projectDirection={{ goal, stage: '', problem: 'Heavy', constraints: '', next_action: '' }}
        onEditDirection={() => undefined}
      />,
    );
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
