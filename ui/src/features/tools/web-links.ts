// The two web shortcuts of the tools panel.
export const googleDriveAddress = 'https://drive.google.com/drive/my-drive';
export const newGoogleDocAddress = 'https://docs.google.com/document/create';

// Whether the host's failure says its desktop opener ran and ended with a failure: the address reached the
// desktop and nothing there took it, so the user is told. Any other failure (no opener could be started)
// leaves the temporary link to try, which may still reach a browser.
export function nothingOpened(hostError: string): boolean {
  return / (ended with exit status|was ended by signal) \d+\.$/.test(hostError);
}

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
