import type { ReactNode } from 'react';

// A viewer that could not read its file: the file's box as the gallery draws it, and why.
export function ViewerFailure({ fallback, children }: { fallback: ReactNode; children: ReactNode }) {
  return (
    <div className="viewerFailed">
      {fallback}
      <p className="viewerError" role="status">
        {children}
      </p>
    </div>
  );
}
