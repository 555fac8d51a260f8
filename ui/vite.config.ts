import { defineConfig } from 'vitest/config';

// The desktop shell's web engine is Chromium 102: build for it, not for a newer baseline.
export default defineConfig({
  base: '/',
  esbuild: { jsx: 'automatic' },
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
