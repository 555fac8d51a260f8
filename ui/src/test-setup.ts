import '@testing-library/jest-dom/vitest';

// jsdom lays nothing out and has no scrolling; views that scroll the window get a quiet stand-in.
if (typeof window !== 'undefined') window.scrollTo = (() => {}) as typeof window.scrollTo;
