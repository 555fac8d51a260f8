export interface Vorrel {
  name: string;
  slug: string;
  kind: string;
  path: string;
}
