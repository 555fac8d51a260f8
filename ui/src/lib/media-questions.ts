// The questions asked before a media file leaves the vorrel, naming how many saved sessions cite it: those
// sessions then show the file as "(deleted)".

function citingLine(citing: number): string {
  if (citing <= 0) return '';
  const sessions = citing === 1 ? '1 saved session cites it' : `${citing} saved sessions cite it`;
  return `\n\n${sessions} and will show it as "(deleted)".`;
}

// The media viewer's Delete.
export function deleteMediaQuestion(citing: number): string {
  return `Delete this media file from the vorrel?${citingLine(citing)}`;
}

// Remove on a session form, for a file no saved session cites: the form lets go of it, and its copy leaves
// the vorrel.
export function removeAttachmentQuestion(fileName: string): string {
  return `Remove "${fileName}" from this form and delete its copy from the vorrel?`;
}

// Remove on a session form, for a file saved sessions cite (one promoted from the same capture, say): only
// the form lets go of it, so those sessions keep their evidence.
export function removeCitedAttachmentQuestion(fileName: string, citing: number): string {
  const sessions = citing === 1 ? '1 saved session cites it' : `${citing} saved sessions cite it`;
  return `Remove "${fileName}" from this form?\n\n${sessions}, so its copy stays in the vorrel.`;
}
