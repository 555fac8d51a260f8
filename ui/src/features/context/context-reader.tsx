import { memo, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Messages } from '../../components/messages';
import { styles } from '../../components/styles';
import { useZoomFactor } from '../../components/zoom-frame';
import { contextLines, type ContextLine } from './context-lines';
import type { TokenCountState } from './context-state';
import { largestParts } from './pack-parts';
import { formatCount, sizeLine } from './pack-size';
import { characterCount } from './token-count';
import './context.css';

export interface ContextReaderProps {
  contextPackContent: string;
  tokens: TokenCountState;
  status: string;
  error: string;
  onBack: () => void;
  onRegenerate: () => void;
  onCopy: () => void;
}

// The reader of mode "contextPack": the pack rendered line by line in a scrolling box.
export function ContextReader(props: ContextReaderProps) {
  const zoom = useZoomFactor();
  const box = useRef<HTMLDivElement>(null);
  return (
    <section className={styles.focusPanel} aria-label="AI Context Pack">
      <div className={styles.panelHeader}>
        <div>
          <h2 className={styles.panelTitle}>AI Context Pack</h2>
          <p className={styles.subtle}>Internal readable view of the generated project context.</p>
        </div>
        <div className="contextReaderActions">
          <button type="button" className={styles.ghostButton} onClick={props.onBack}>
            Back
          </button>
          <button type="button" className={styles.primaryButtonNoMargin} onClick={props.onRegenerate}>
            Regenerate
          </button>
          <button type="button" className={styles.ghostButton} onClick={props.onCopy}>
            Copy Context Pack
          </button>
        </div>
      </div>
      {props.contextPackContent.trim() !== '' && <PackSize content={props.contextPackContent} tokens={props.tokens} />}
      {/* Focusable so the keyboard can scroll it; its height follows the window, not the zoomed screen. */}
      <div
        ref={box}
        className="contextReadingBox"
        tabIndex={0}
        aria-label="Context pack text"
        style={{ maxHeight: `calc(70vh / ${zoom})` }}
      >
        <ContextText text={props.contextPackContent} scrollBox={box} />
      </div>
      <Messages status={props.status} error={props.error} />
    </section>
  );
}

// How many of the largest parts the reader lists.
const partsListed = 8;

// The pack's size, and once counted its largest parts by tokens.
function PackSize({ content, tokens }: { content: string; tokens: TokenCountState }) {
  const parts = tokens.state === 'counted' ? largestParts(tokens.count.parts, partsListed) : [];
  const characters = useMemo(() => characterCount(content), [content]);
  return (
    <div className="contextPackSize">
      <div className="contextSizeLine" aria-label="Pack size" data-counted-in={tokens.state === 'counted' ? tokens.count.countedIn : undefined}>
        {sizeLine(characters, tokens)}
      </div>
      {parts.length > 0 && (
        <table className="contextParts" aria-label="Largest parts">
          <thead>
            <tr>
              <th scope="col">Largest parts</th>
              <th scope="col">Tokens</th>
              <th scope="col">Characters</th>
            </tr>
          </thead>
          <tbody>
            {parts.map((part, index) => (
              <tr key={index}>
                <td className="contextPartTitle" title={part.title}>
                  {part.title}
                </td>
                <td>{formatCount(part.tokens)}</td>
                <td>{formatCount(part.chars)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}

// Lines per block. A large pack (hundreds of thousands of lines) becomes blocks that are built only when
// they come near the visible part of the box, so opening it does not stall the window.
const blockSize = 300;

export function ContextText({ text, scrollBox }: { text: string; scrollBox?: React.RefObject<HTMLElement> }) {
  const lines = useMemo(() => contextLines(text), [text]);
  const { blocks, heights } = useMemo(() => {
    const out: ContextLine[][] = [];
    if (lines !== null) for (let i = 0; i < lines.length; i += blockSize) out.push(lines.slice(i, i + blockSize));
    return { blocks: out, heights: out.map(estimatedHeight) };
  }, [lines]);
  const shown = useShownBlocks(blocks, scrollBox);
  if (lines === null) return <p className={styles.emptyText}>No context pack loaded.</p>;
  return (
    <article ref={shown.article}>
      {blocks.map((block, index) =>
        shown.built.has(index) ? (
          <ContextBlock key={index} lines={block} />
        ) : (
          <div key={index} data-block={index} style={{ height: `${heights[index]}px` }} />
        ),
      )}
    </article>
  );
}

// Which blocks are built: the first at once, the others once they come within a screen or two of the view.
// Built blocks stay, so the scroll position never jumps back. Without IntersectionObserver all are built.
function useShownBlocks(blocks: readonly ContextLine[][], scrollBox?: React.RefObject<HTMLElement>) {
  const canObserve = typeof IntersectionObserver !== 'undefined';
  const [built, setBuilt] = useState<ReadonlySet<number>>(() => new Set([0]));
  const article = useRef<HTMLElement>(null);
  const observer = useRef<IntersectionObserver | null>(null);

  useEffect(() => {
    setBuilt(canObserve ? new Set([0]) : new Set(blocks.keys()));
    if (!canObserve) return;
    const watcher = new IntersectionObserver(
      (entries) => {
        const near = entries.filter((entry) => entry.isIntersecting).map((entry) => Number((entry.target as HTMLElement).dataset.block));
        if (near.length > 0) setBuilt((current) => new Set([...current, ...near]));
      },
      { root: scrollBox?.current ?? null, rootMargin: '1500px 0px' },
    );
    observer.current = watcher;
    return () => {
      watcher.disconnect();
      observer.current = null;
    };
  }, [blocks, canObserve, scrollBox]);

  // After each render, the placeholders still waiting are watched; observing one twice is harmless.
  useEffect(() => {
    const watcher = observer.current;
    if (!watcher || !article.current) return;
    for (const placeholder of article.current.querySelectorAll(':scope > [data-block]')) watcher.observe(placeholder);
  });
  return { built, article };
}

// A rough height for a block not built yet: the box's width shows about a hundred characters a line.
function estimatedHeight(block: readonly ContextLine[]): number {
  let height = 0;
  for (const line of block) {
    if (line.kind === 'spacer') height += 8;
    else if (line.kind === 'divider') height += 37;
    else if (line.kind === 'heading1') height += 52;
    else if (line.kind === 'heading2') height += 60;
    else if (line.kind === 'heading3') height += 52;
    else if (line.kind === 'heading4') height += 43;
    else height += 8 + 22 * Math.max(1, Math.ceil(line.text.length / 100));
  }
  return height;
}

const ContextBlock = memo(function ContextBlock({ lines }: { lines: readonly ContextLine[] }) {
  return <>{lines.map((line, index) => renderLine(line, index))}</>;
});

function renderLine({ kind, text }: ContextLine, key: number): ReactNode {
  switch (kind) {
    case 'heading1':
      return <h1 key={key} className="contextH1">{text}</h1>;
    case 'heading2':
      return <h2 key={key} className="contextH2">{text}</h2>;
    case 'heading3':
      return <h3 key={key} className="contextH3">{text}</h3>;
    case 'heading4':
      return <h4 key={key} className="contextH4">{text}</h4>;
    case 'divider':
      return <hr key={key} className="contextDivider" />;
    case 'bullet':
      return <p key={key} className="contextBullet">{text}</p>;
    case 'paragraph':
      return <p key={key} className="contextParagraph">{text}</p>;
    case 'spacer':
      return <div key={key} className="contextSpacer" />;
  }
}
