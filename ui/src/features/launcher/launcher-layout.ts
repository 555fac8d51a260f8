// The launcher's two columns need 320 + 18 + 420 px plus the page's 32 px on each side; narrower, they stack.
export const twoColumnMinimum = 320 + 18 + 420 + 2 * 32;

export function launcherFitsTwoColumns(layoutWidth: number): boolean {
  return layoutWidth >= twoColumnMinimum;
}
