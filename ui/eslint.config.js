// The page's lint: the recommended JavaScript, TypeScript and React hooks rules, and the layers of src/
// held apart. app/ composes features; a feature never imports another feature or app/; components/ import
// only lib/; lib/ imports nothing above it.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import js from '@eslint/js';
import importPlugin from 'eslint-plugin-import';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

const features = readdirSync(join(import.meta.dirname, 'src/features'), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);

const layerZones = [
  // Each feature stands on its own: what two features share belongs in components/ or lib/, and what
  // joins them in app/.
  ...features.map((feature) => ({
    target: `./src/features/${feature}`,
    from: './src/features',
    except: [`./${feature}`],
    message: 'A feature does not import another feature; share through components/ or lib/, join in app/.',
  })),
  { target: './src/features', from: './src/app', message: 'A feature does not import app/.' },
  {
    target: './src/components',
    from: ['./src/features', './src/app', './src/test'],
    message: 'components/ import only lib/.',
  },
  {
    target: './src/lib',
    from: ['./src/components', './src/features', './src/app', './src/test'],
    message: 'lib/ imports nothing above it.',
  },
  { target: './src/test', from: ['./src/features', './src/app'], message: 'Test helpers stand below the features.' },
];

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['src/**/*.{ts,tsx}'],
    plugins: { import: importPlugin, 'react-hooks': reactHooks },
    settings: { 'import/resolver': { node: { extensions: ['.ts', '.tsx', '.js'] } } },
    rules: {
      ...reactHooks.configs.recommended.rules,
      'import/no-restricted-paths': ['error', { zones: layerZones }],
      // An import the resolver cannot follow would slip past the layers unseen.
      // (A file asked for by its address, `?url`, is the bundler's to find: the build fails if it is missing.)
      'import/no-unresolved': ['error', { ignore: ['\\?url$'] }],
    },
  },
);
