import { fireEvent, render, screen, within } from '@testing-library/react';
import { sessionTypeById } from '../../lib/session-types';
import type { MediaRecord } from '../../lib/types';
import { parseSessionDocument } from './session-document';
import { SessionViewer, type SessionViewerProps } from './session-viewer';

const media = '/v/arm/media/electronics-wiring/1';
const photo: MediaRecord = {
  file_name: 'pcb-top.png',
  path: `${media}/pcb-top.png`,
  category: 'Electronics / Wiring',
  media_type: 'image',
  display_name: 'PCB top',
  caption: '',
};
const labels = sessionTypeById('electronics-wiring').fields.map((field) => field.label);
const document =
  '# Session: Driver bring-up\n\n## Timestamp\n1700000000\n\n## Session Type\nElectronics / Wiring\n\n' +
  labels.map((label) => `## ${label}\n${label} text\n`).join('\n') +
  `\n## Evidence / Media\n- [Electronics / Wiring] PCB top (pcb-top.png)\n  - Path: ${photo.path}\n` +
  `- [Scope](${media}/scope.png) \u2014 ripple\n`;

function renderViewer(overrides: Partial<SessionViewerProps> = {}) {
  const form = parseSessionDocument(document);
  const props: SessionViewerProps = {
    sessionForm: form,
    viewedSessionTemplate: sessionTypeById(form.sessionTypeId),
    selectedSessionTitle: 'Driver bring-up',
    sessionEditing: false,
    typeUnknown: false,
    sessionEditNewMedia: [],
    documentText: document,
    markdownShown: false,
    mediaLibrary: [photo],
    status: '',
    error: '',
    onBack: vi.fn(),
    onToggleMarkdown: vi.fn(),
    onOpenMedia: vi.fn(),
    onStartEditing: vi.fn(),
    onSaveChanges: vi.fn(),
    onSessionFormChange: vi.fn(),
    onSessionFieldChange: vi.fn(),
    onAttachMedia: vi.fn(),
    onUpdateSessionEditNewMedia: vi.fn(),
    onRemoveSessionEditMedia: vi.fn(),
    ...overrides,
  };
  render(<SessionViewer {...props} />);
  return props;
}

describe('the session viewer', () => {
  it('reads a filled Electronics / Wiring session through its own fields and lists all ten in type order', () => {
    renderViewer();
    const operational = within(screen.getByRole('region', { name: 'Operational Summary' }));
    expect(operational.getByText('Observed Behavior text')).toBeInTheDocument();
    expect(operational.getByText('Next Electrical Step text')).toBeInTheDocument();
    expect(within(screen.getByRole('region', { name: 'Details' })).getByText('Wiring / Power Change text')).toBeInTheDocument();
    const logged = within(screen.getByRole('region', { name: 'Logged Fields' }));
    expect(logged.getAllByRole('term').map((term) => term.textContent)).toEqual(labels);
    expect(logged.getAllByRole('definition').map((text) => text.textContent)).toEqual(labels.map((label) => `${label} text`));
  });

  it('shows cited media as thumbnails that open the viewer, and a file gone from the library as deleted', () => {
    const props = renderViewer();
    const strip = within(screen.getByRole('region', { name: 'Attached Media' }));
    fireEvent.click(strip.getByRole('button', { name: /PCB top/ }));
    expect(props.onOpenMedia).toHaveBeenCalledWith(photo.path);
    expect(strip.getByText('Scope (deleted)')).toBeInTheDocument();
    expect(strip.queryAllByRole('img', { name: 'Scope' })).toHaveLength(0);
  });

  it('marks nothing deleted before the library is listed', () => {
    renderViewer({ mediaLibrary: null });
    expect(screen.queryByText(/\(deleted\)/)).toBeNull();
  });

  it('"View markdown" asks for the stored document, which then shows exactly as stored', () => {
    const props = renderViewer();
    expect(screen.queryByLabelText('Session markdown')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'View markdown' }));
    expect(props.onToggleMarkdown).toHaveBeenCalled();
  });

  it('shows the stored document when asked', () => {
    renderViewer({ markdownShown: true });
    expect(screen.getByLabelText('Session markdown').textContent).toBe(document);
    expect(screen.getByRole('button', { name: 'Hide markdown' })).toBeInTheDocument();
  });
});
