import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// pdf.js reads the fonts a PDF names without embedding them, and the character maps of Asian scripts, from
// folders of the page's own origin: they are shipped as they are, under /pdfjs/.
function pdfjsData(): Plugin {
  const root = join(import.meta.dirname, 'node_modules/pdfjs-dist');
  return {
    name: 'pdfjs-data',
    apply: 'build',
    generateBundle() {
      for (const folder of ['standard_fonts', 'cmaps'])
        for (const file of readdirSync(join(root, folder)))
          this.emitFile({ type: 'asset', fileName: `pdfjs/${folder}/${file}`, source: readFileSync(join(root, folder, file)) });
    },
  };
}

// The desktop shell's web engine is Chromium 102: build for it, not for a newer baseline.
export default defineConfig({
  base: '/',
  esbuild: { jsx: 'automatic' },
  plugins: [pdfjsData()],
  build: {
    target: 'chrome102',
    outDir: 'dist',
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  // The token counter's worker is a module, as the page is.
  worker: { format: 'es' },
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./src/test-setup.ts'],
    // A test that never settles fails the run instead of holding it.
    testTimeout: 15000,
  },
});
