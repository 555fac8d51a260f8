// Renders one feature of the workspace screen on its own: its slice of state under its reducer, its handlers
// made with a screen context over the bridge (the fake one in tests) and its view. The screen's message lines
// are kept as the screen keeps them, by the same reducer.
import { render } from '@testing-library/react';
import { useMemo, useReducer, useRef, type ReactNode } from 'react';
import { invoke } from '../lib/bridge';
import {
  messagesReducer,
  noMessages,
  screenContext,
  type ScreenContext,
  type ScreenMessages,
  type Slice,
} from '../lib/screen-context';

export interface Feature<S, A, H> {
  reducer: (state: S, action: A) => S;
  initial: S;
  handlers: (screen: ScreenContext, slice: Slice<S, A>) => H;
  view: (props: { state: S; handlers: H; messages: ScreenMessages }) => ReactNode;
}

export function renderFeature<S, A, H>(path: string, feature: Feature<S, A, H>) {
  const latest: { state?: S; handlers?: H } = {};
  function Harness() {
    const [state, dispatch] = useReducer(feature.reducer, feature.initial);
    const [messages, report] = useReducer(messagesReducer, noMessages);
    const stateRef = useRef(state);
    stateRef.current = state;
    const handlers = useMemo(
      () => feature.handlers(screenContext(path, report, invoke), { state: () => stateRef.current, dispatch }),
      [],
    );
    latest.state = state;
    latest.handlers = handlers;
    return <>{feature.view({ state, handlers, messages })}</>;
  }
  render(<Harness />);
  return { state: () => latest.state as S, handlers: () => latest.handlers as H };
}
