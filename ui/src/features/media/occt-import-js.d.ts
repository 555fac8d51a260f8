// The few parts of the STEP converter's module that the worker uses.
declare module 'occt-import-js' {
  interface OcctResult {
    success: boolean;
    meshes: unknown[];
  }
  interface Occt {
    ReadStepFile(content: Uint8Array, params: { linearUnit?: string } | null): OcctResult;
  }
  export default function occtimportjs(overrides?: { wasmBinary?: ArrayBuffer; locateFile?: (path: string) => string }): Promise<Occt>;
}
