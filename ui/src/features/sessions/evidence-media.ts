import { splitLines, trimText } from '../../lib/session-text';

// The media files a session's evidence text cites, in either form it is written in: the host's entry
// ("- [category] Name (file)" with indented "- Caption:" and "- Path:" lines) or the page's line
// ("- [Name](path) — caption").
export interface CitedMedia {
  name: string;
  path: string;
  caption: string;
}

const pageLine = /^- \[([^\]]*)\]\(([^)]+)\)(?:\s+\u2014\s+(.*))?$/;
const hostEntry = /^- \[[^\]]*\]\s+(.*?)(?:\s+\(([^()]*)\))?$/;

export function citedMedia(evidence: string): CitedMedia[] {
  const cited: CitedMedia[] = [];
  let open: { name: string; caption: string } | null = null;
  for (const raw of splitLines(evidence)) {
    const line = trimText(raw);
    const indented = raw.startsWith(' ') || raw.startsWith('\t');
    if (indented && open !== null) {
      if (line.startsWith('- Caption:')) open.caption = trimText(line.slice('- Caption:'.length));
      else if (line.startsWith('- Path:')) {
        const path = trimText(line.slice('- Path:'.length));
        if (path !== '') cited.push({ name: open.name, path, caption: open.caption });
        open = null;
      }
      continue;
    }
    open = null;
    const page = pageLine.exec(line);
    if (page) {
      cited.push({ name: trimText(page[1]), path: trimText(page[2]), caption: trimText(page[3] ?? '') });
      continue;
    }
    const host = hostEntry.exec(line);
    if (host) open = { name: trimText(host[1]) || trimText(host[2] ?? ''), caption: '' };
  }
  return cited;
}

// Whether a session document's evidence cites the file at `path`.
export function citesMedia(evidence: string, path: string): boolean {
  return citedMedia(evidence).some((media) => media.path === path);
}
