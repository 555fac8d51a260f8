import { Box3, Color, LineSegments, Mesh, MeshPhongMaterial, Vector3, type Object3D } from 'three';
import { strToU8, zipSync } from 'three/examples/jsm/libs/fflate.module.js';
import { modelFromMeshes, parseModel } from './model-scene';

// The eight corners and twelve outward triangles of a box of x × y × z millimetres at the origin.
function box(x: number, y: number, z: number) {
  const corners = [0, 1, 2, 3, 4, 5, 6, 7].map((n) => [(n & 1) * x, ((n >> 1) & 1) * y, ((n >> 2) & 1) * z]);
  const quads = [
    [0, 2, 3, 1],
    [4, 5, 7, 6],
    [0, 1, 5, 4],
    [2, 6, 7, 3],
    [0, 4, 6, 2],
    [1, 3, 7, 5],
  ];
  const triangles = quads.flatMap(([a, b, c, d]) => [
    [a, b, c],
    [a, c, d],
  ]);
  return { corners, triangles };
}

const { corners, triangles } = box(20, 10, 5);
const encode = (text: string) => strToU8(text).buffer as ArrayBuffer;

const stl = encode(
  `solid box\n${triangles
    .map((t) => `facet normal 0 0 0\nouter loop\n${t.map((i) => `vertex ${corners[i].join(' ')}`).join('\n')}\nendloop\nendfacet\n`)
    .join('')}endsolid box\n`,
);
const obj = encode(
  `${corners.map((c) => `v ${c.join(' ')}`).join('\n')}\n${triangles.map((t) => `f ${t.map((i) => i + 1).join(' ')}`).join('\n')}\n`,
);
const threeMf = zipSync({
  '_rels/.rels': strToU8(
    '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Target="/3D/3dmodel.model" Id="rel0" Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/></Relationships>',
  ),
  '3D/3dmodel.model': strToU8(
    `<?xml version="1.0" encoding="UTF-8"?><model unit="millimeter" xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02"><resources>` +
      `<basematerials id="2"><base name="red" displaycolor="#FF0000"/></basematerials>` +
      `<object id="1" type="model" pid="2" pindex="0"><mesh><vertices>${corners
        .map(([x, y, z]) => `<vertex x="${x}" y="${y}" z="${z}"/>`)
        .join('')}</vertices><triangles>${triangles
        .map(([a, b, c]) => `<triangle v1="${a}" v2="${b}" v3="${c}"/>`)
        .join('')}</triangles></mesh></object></resources><build><item objectid="1"/></build></model>`,
  ),
}).buffer as ArrayBuffer;

function meshesOf(model: Object3D): Mesh[] {
  const found: Mesh[] = [];
  model.traverse((child) => {
    if (child instanceof Mesh) found.push(child);
  });
  return found;
}

const size = (model: Object3D) => new Box3().setFromObject(model).getSize(new Vector3());
const defaultColour = new Color(0x9fb4cc);

describe('models', () => {
  test.each([
    ['stl', stl, defaultColour],
    ['obj', obj, defaultColour],
    ['3mf', threeMf, new Color(1, 0, 0)],
  ] as const)('a %s box is read at its size in millimetres, flat shaded with its edges, in its file colour', (format, bytes, colour) => {
    const model = parseModel(format, bytes);
    const { x, y, z } = size(model);
    expect([x, y, z]).toEqual([20, 10, 5]);
    const meshes = meshesOf(model);
    expect(meshes).toHaveLength(1);
    const material = meshes[0].material as MeshPhongMaterial;
    expect(material).toBeInstanceOf(MeshPhongMaterial);
    expect(material.flatShading).toBe(true);
    expect(material.color.getHex()).toBe(colour.getHex());
    // A box has twelve sharp edges; the diagonals across its faces are not drawn.
    const edges = meshes[0].children.find((child) => child instanceof LineSegments) as LineSegments;
    expect(edges.geometry.getAttribute('position').count).toBe(24);
  });

  test("the STEP converter's meshes become one model, each solid in its own colour or the default", () => {
    const position = new Float32Array(corners.flat());
    const index = new Uint32Array(triangles.flat());
    const model = modelFromMeshes([
      { position, normal: null, index, color: [0, 0.5, 1] },
      { position: position.map((v, i) => (i % 3 === 0 ? v + 30 : v)), normal: null, index, color: null },
    ]);
    const { x, y, z } = size(model);
    expect([x, y, z]).toEqual([50, 10, 5]);
    expect(meshesOf(model).map((mesh) => (mesh.material as MeshPhongMaterial).color.getHex())).toEqual([
      new Color(0, 0.5, 1).getHex(),
      defaultColour.getHex(),
    ]);
  });
});
