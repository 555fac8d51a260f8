import './theme.css';

// The named styles of the theme, by key: each is a class of theme.css, so hover and focus states exist.
export const styles = {
  page: 'page',
  header: 'header',
  title: 'title',
  subtle: 'subtle',
  path: 'path',
  focusPanel: 'focusPanel',
  launcherPanel: 'launcherPanel',
  panelHeader: 'panelHeader',
  panelTitle: 'panelTitle',
  innerPanel: 'innerPanel',
  cardTitle: 'cardTitle',
  label: 'label',
  input: 'input',
  textarea: 'textarea',
  selectWide: 'selectWide',
  primaryButton: 'primaryButton',
  primaryButtonNoMargin: 'primaryButtonNoMargin',
  ghostButton: 'ghostButton',
  dangerButton: 'dangerButton',
  dangerButtonWide: 'dangerButtonWide',
  status: 'status',
  error: 'error',
  emptyText: 'emptyText',
  twoColumnGrid: 'twoColumnGrid',
} as const;

export function classes(...names: (string | false | null | undefined)[]): string {
  return names.filter(Boolean).join(' ');
}
