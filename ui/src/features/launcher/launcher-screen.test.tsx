import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { storageKeys } from '../../lib/storage-keys';
import type { Vorrel } from '../../lib/types';
import { installFakeBridge } from '../../test/fake-bridge';
import { LauncherScreen } from './launcher-screen';

const hexapod: Vorrel = { name: 'Hexapod Walker Mk2', slug: 'hexapod-walker-mk2', kind: 'Robot', path: '/h/Projects/Vorrels/hexapod-walker-mk2' };

// The launcher over a host whose folder holds the hexapod; create_vorrel renames it as the host does.
function openLauncher() {
  const bridge = installFakeBridge({
    list_vorrels: () => [hexapod],
    existing_vorrel: () => [hexapod],
    create_vorrel: ({ name, kind }) => ({ ...hexapod, name, kind }),
  });
  bridge.set('shell:create_window' as never, (() => null) as never);
  render(<LauncherScreen />);
  return bridge;
}

async function createAs(name: string, kind: string) {
  fireEvent.change(screen.getByLabelText('Vorrel Name'), { target: { value: name } });
  fireEvent.change(screen.getByLabelText('Vorrel Type'), { target: { value: kind } });
  fireEvent.click(screen.getByRole('button', { name: 'Create Vorrel' }));
  await act(async () => undefined);
}

const opened = (bridge: ReturnType<typeof installFakeBridge>) =>
  bridge.calls.filter((call) => call.name === 'shell:create_window').map((call) => call.args.title);

afterEach(() => localStorage.clear());

describe('creating a vorrel whose folder holds another', () => {
  it('asks with the keyboard in the question; Escape cancels, writes nothing and gives the name field back', async () => {
    const bridge = openLauncher();
    await createAs('HEXAPOD walker mk2!', 'Test');
    const dialog = await screen.findByRole('alertdialog');
    expect(dialog).toHaveAccessibleName('The folder "hexapod-walker-mk2" already holds the vorrel "Hexapod Walker Mk2" (type Robot).');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Open existing' }));
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(document.activeElement).toBe(screen.getByLabelText('Vorrel Name'));
    expect(bridge.names()).not.toContain('create_vorrel');
    expect(opened(bridge)).toEqual([]);
  });

  it.each([
    ['Open existing', [], 'Hexapod Walker Mk2 — Vorrel Workspace'],
    ['Rename it', [{ name: 'HEXAPOD walker mk2!', kind: 'Test' }], 'HEXAPOD walker mk2! — Vorrel Workspace'],
  ])('%s', async (answer, created, title) => {
    localStorage.setItem(storageKeys.removedVorrelPaths, JSON.stringify([hexapod.path]));
    const bridge = openLauncher();
    await createAs('HEXAPOD walker mk2!', 'Test');
    fireEvent.click(await screen.findByRole('button', { name: answer }));
    await waitFor(() => expect(opened(bridge)).toEqual([title]));
    expect(bridge.calls.filter((call) => call.name === 'create_vorrel').map((call) => call.args)).toEqual(created);
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(screen.getByLabelText('Vorrel Name')).toHaveValue('');
    // Either way the vorrel is back in the launcher.
    expect(localStorage.getItem(storageKeys.removedVorrelPaths)).toBe('[]');
  });

  it('the same name and type open the vorrel without a question or a write', async () => {
    const bridge = openLauncher();
    await createAs('Hexapod Walker Mk2', 'Robot');
    await waitFor(() => expect(opened(bridge)).toEqual(['Hexapod Walker Mk2 — Vorrel Workspace']));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(bridge.names()).not.toContain('create_vorrel');
  });

  it('a name the host refuses shows its text and asks nothing', async () => {
    const bridge = openLauncher();
    bridge.set('existing_vorrel', () => {
      throw 'Vorrel name cannot be empty.';
    });
    await createAs('  ', '');
    expect(await screen.findByRole('alert')).toHaveTextContent('Vorrel name cannot be empty.');
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(bridge.names()).not.toContain('create_vorrel');
  });
});

describe('the list following the workspace folder', () => {
  it('lists again when vorrel folders come, go or are renamed on disk', async () => {
    const bridge = openLauncher();
    expect(await screen.findByText('Hexapod Walker Mk2')).toBeInTheDocument();
    await waitFor(() => expect(bridge.watchedPaths()).toEqual(['']));
    const renamed = { ...hexapod, name: 'Hexapod Walker Mk3' };
    bridge.set('list_vorrels', () => [renamed]);
    await act(async () => bridge.changed('', ['vorrels']));
    expect(await screen.findByText('Hexapod Walker Mk3')).toBeInTheDocument();
    expect(screen.queryByText('Hexapod Walker Mk2')).toBeNull();
  });
});
