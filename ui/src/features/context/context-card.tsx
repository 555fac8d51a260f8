import { useId, useMemo } from 'react';
import type { ContextPackState, RedactionFinding } from './context-state';
import { budgetPresets } from './pack-budget';
import { findingsView, overBudgetLine, sizeLine } from './pack-size';
import { characterCount } from './token-count';
import './context.css';

export interface ContextCardProps {
  pack: ContextPackState;
  onGenerateContextPack: () => void;
  onOpenContextPack: () => void;
  onCopyContextPack: () => void;
  onBudgetChange: (text: string) => void;
  onRedactChange: (redact: boolean) => void;
}

export function metaLine(generatedAt: string, path: string): string {
  return generatedAt === '' ? path : `Last generated: ${generatedAt} · ${path}`;
}

// The dashboard's AI Context card. The meta line, the size and the findings show only after a generation
// or an opening in this window.
export function ContextCard(props: ContextCardProps) {
  const { pack } = props;
  const meta = pack.contextPackPath.trim() === '' ? null : metaLine(pack.contextPackGeneratedAt, pack.contextPackPath);
  // Counting the characters of a large pack takes a moment: once per text, not on every drawing.
  const content = pack.contextPackContent;
  const characters = useMemo(() => characterCount(content), [content]);
  const size = content.trim() !== '' ? sizeLine(characters, pack.tokens) : null;
  const generation = pack.generation;
  const ids = useId();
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
        {size !== null && (
          <div className="contextMeta contextSize" aria-label="Pack size">
            {size}
          </div>
        )}
        {generation !== null && generation.leftOut !== '' && <div className="contextMeta contextLeftOut">{generation.leftOut}</div>}
        {generation !== null && overBudgetLine(generation) !== '' && (
          <div className="contextWarning">{overBudgetLine(generation)}</div>
        )}
        {generation !== null && <Findings generation={generation} />}
      </div>
      <div className="contextCardSide">
        <div className="contextChoices">
          <label className="contextBudget">
            <span>Token budget</span>
            <input
              type="text"
              inputMode="numeric"
              list={`${ids}-budgets`}
              placeholder="none"
              value={pack.budgetText}
              onChange={(event) => props.onBudgetChange(event.target.value)}
            />
            <datalist id={`${ids}-budgets`}>
              {budgetPresets.map((preset) => (
                <option key={preset} value={preset} />
              ))}
            </datalist>
          </label>
          <label className="contextRedact">
            <input type="checkbox" checked={pack.redact} onChange={(event) => props.onRedactChange(event.target.checked)} />
            <span>Redact secrets</span>
          </label>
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
      </div>
    </section>
  );
}

function Findings({ generation }: { generation: NonNullable<ContextPackState['generation']> }) {
  const view = findingsView(generation);
  return (
    <div className="contextFindings" aria-label="Secrets">
      <div className="contextFindingsLine">{view.redactedLine}</div>
      <FindingList findings={view.redacted} />
      {view.warningsLine !== '' && <div className="contextFindingsLine contextWarning">{view.warningsLine}</div>}
      <FindingList findings={view.warnings} />
    </div>
  );
}

function FindingList({ findings }: { findings: readonly RedactionFinding[] }) {
  if (findings.length === 0) return null;
  return (
    <ul className="contextFindingList">
      {findings.map((finding, index) => (
        <li key={index}>
          {finding.where} <span className="contextRule">{finding.rule}</span>
        </li>
      ))}
    </ul>
  );
}
