// The two web shortcuts of the tools panel.
export const googleDriveAddress = 'https://drive.google.com/drive/my-drive';
export const newGoogleDocAddress = 'https://docs.google.com/document/create';

// The last resort when the host cannot hand an address to the desktop: a link to a new browsing context,
// clicked and removed again. The shell's link opener takes such clicks over.
export function clickTemporaryLink(address: string): void {
  const link = document.createElement('a');
  link.href = address;
  link.target = '_blank';
  link.rel = 'noopener noreferrer';
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
  }
}
