import './context.css';

export interface ContextCardProps {
  contextPackGeneratedAt: string;
  contextPackPath: string;
  onGenerateContextPack: () => void;
  onOpenContextPack: () => void;
  onCopyContextPack: () => void;
}

export function metaLine(generatedAt: string, path: string): string {
  return generatedAt === '' ? path : `Last generated: ${generatedAt} · ${path}`;
}

// The dashboard's AI Context card. The meta line shows only after a generation in this window.
export function ContextCard(props: ContextCardProps) {
  const meta = props.contextPackPath.trim() === '' ? null : metaLine(props.contextPackGeneratedAt, props.contextPackPath);
  return (
    <section className="contextCard" aria-label="AI Context">
      <div>
        <div className="contextEyebrow">AI Context</div>
        <h3 className="contextCardTitle">Context Pack</h3>
        <p className="contextDescription">
          Generate a compact markdown snapshot from project direction, next actions, session logs, media inventory,
          and vorrel structure.
        </p>
        {meta !== null && (
          <div className="contextMeta" title={meta}>
            {meta}
          </div>
        )}
      </div>
      <div className="contextCardActions">
        <button type="button" className="contextButtonPrimary" onClick={props.onGenerateContextPack}>
          Generate
        </button>
        <button type="button" className="contextButton" onClick={props.onOpenContextPack}>
          Open
        </button>
        <button type="button" className="contextButton" onClick={props.onCopyContextPack}>
          Copy
        </button>
      </div>
    </section>
  );
}
