import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/react';

// jsdom lays nothing out and has no scrolling; views that scroll the window get a quiet stand-in.
if (typeof window !== 'undefined') window.scrollTo = (() => {}) as typeof window.scrollTo;

// The suites run beside builds on a shared machine: a find or a wait gets more than the default second
// before it counts as failed (it still returns as soon as its condition holds).
configure({ asyncUtilTimeout: 5000 });
