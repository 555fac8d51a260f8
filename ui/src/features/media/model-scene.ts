// three.js behind a few calls: turn a file's bytes (or the STEP converter's meshes) into one model, and show
// it in a canvas with the mouse orbiting, panning and zooming. Loaded only with the 3D view.
import {
  AmbientLight,
  Box3,
  BufferGeometry,
  Color,
  DirectionalLight,
  EdgesGeometry,
  Float32BufferAttribute,
  Group,
  LineBasicMaterial,
  LineSegments,
  Mesh,
  MeshPhongMaterial,
  PerspectiveCamera,
  Scene,
  Sphere,
  Uint32BufferAttribute,
  Vector3,
  WebGLRenderer,
  type Object3D,
} from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { ThreeMFLoader } from 'three/examples/jsm/loaders/3MFLoader.js';
import { OBJLoader } from 'three/examples/jsm/loaders/OBJLoader.js';
import { STLLoader } from 'three/examples/jsm/loaders/STLLoader.js';
import { fitDistance } from './viewer-rules';

// What the STEP converter answers for each solid: triangles in millimetres.
export interface ConvertedMesh {
  position: Float32Array;
  normal: Float32Array | null;
  index: Uint32Array;
  color: [number, number, number] | null;
}

// Edges are found by comparing every pair of faces that share one: beyond this many triangles that costs
// more than the lines show, and the model is drawn without them.
const edgeTriangleLimit = 400_000;
const defaultColour = new Color(0x9fb4cc);

// True when the engine can draw WebGL (some virtual machines have no GL at all).
export function hasWebGL(): boolean {
  try {
    const canvas = document.createElement('canvas');
    return (canvas.getContext('webgl2') ?? canvas.getContext('webgl')) !== null;
  } catch {
    return false;
  }
}

// Every mesh flat shaded in one material, with its sharp edges drawn over it. The colours a file gives are
// kept (a 3MF's materials, a STEP solid's colour, an STL's per-face colours); a reader's own default is not.
function styled(object: Object3D, fileColours: boolean): Object3D {
  const meshes: Mesh[] = [];
  object.traverse((child) => {
    if (child instanceof Mesh) meshes.push(child);
  });
  for (const mesh of meshes) {
    const own = (Array.isArray(mesh.material) ? mesh.material[0] : mesh.material) as { color?: Color } | undefined;
    const given = mesh.userData.colour instanceof Color ? mesh.userData.colour : fileColours ? own?.color : undefined;
    const geometry = mesh.geometry as BufferGeometry;
    const perFace = geometry.getAttribute('color') !== undefined;
    mesh.material = new MeshPhongMaterial({
      color: perFace ? 0xffffff : given ?? defaultColour,
      vertexColors: perFace,
      flatShading: true,
      polygonOffset: true,
      polygonOffsetFactor: 1,
      polygonOffsetUnits: 1,
    });
    const triangles = (geometry.index?.count ?? geometry.getAttribute('position').count) / 3;
    if (triangles <= edgeTriangleLimit)
      mesh.add(new LineSegments(new EdgesGeometry(geometry, 25), new LineBasicMaterial({ color: 0x1e293b })));
  }
  return object;
}

export function parseModel(format: 'stl' | 'obj' | '3mf', bytes: ArrayBuffer): Object3D {
  if (format === 'stl') return styled(new Mesh(new STLLoader().parse(bytes)), false);
  if (format === 'obj') return styled(new OBJLoader().parse(new TextDecoder().decode(bytes)), false);
  return styled(new ThreeMFLoader().parse(bytes), true);
}

export function modelFromMeshes(meshes: ConvertedMesh[]): Object3D {
  const group = new Group();
  for (const converted of meshes) {
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new Float32BufferAttribute(converted.position, 3));
    if (converted.normal) geometry.setAttribute('normal', new Float32BufferAttribute(converted.normal, 3));
    geometry.setIndex(new Uint32BufferAttribute(converted.index, 1));
    const mesh = new Mesh(geometry);
    if (converted.color) mesh.userData.colour = new Color(...converted.color);
    group.add(mesh);
  }
  return styled(group, false);
}

export interface ModelView {
  // The model's bounding box in its own units (millimetres for these files).
  size: { x: number; y: number; z: number };
  fit(): void;
  // Device pixels to a CSS pixel: the screen's ratio times the app's zoom, so the model stays sharp.
  setPixelRatio(ratio: number): void;
  dispose(): void;
}

// Shows the model in a canvas of its own inside `host`, drawn again only when the view changes.
export function showModel(host: HTMLElement, model: Object3D, label: string, pixelRatio: number): ModelView {
  const renderer = new WebGLRenderer({ antialias: true });
  renderer.setPixelRatio(pixelRatio);
  const canvas = renderer.domElement;
  canvas.className = 'modelCanvas';
  canvas.tabIndex = 0;
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', label);
  host.prepend(canvas);

  const scene = new Scene();
  scene.background = new Color(0x1c1c21);
  scene.add(new AmbientLight(0xffffff, 0.9));
  const camera = new PerspectiveCamera(40, 1, 0.1, 1000);
  // CAD files stand on their Z axis.
  camera.up.set(0, 0, 1);
  const light = new DirectionalLight(0xffffff, 2.2);
  camera.add(light);
  light.position.set(0.5, 1, 1);
  scene.add(camera);
  scene.add(model);

  const box = new Box3().setFromObject(model);
  const sphere = box.isEmpty() ? new Sphere(new Vector3(), 1) : box.getBoundingSphere(new Sphere());
  const dimensions = box.isEmpty() ? new Vector3() : box.getSize(new Vector3());

  const controls = new OrbitControls(camera, canvas);
  controls.listenToKeyEvents(canvas);
  const render = () => renderer.render(scene, camera);
  controls.addEventListener('change', render);
  // Until the user moves the view, a resized view (a window resized, the app zoomed) fits the model again.
  let fitted = true;
  controls.addEventListener('start', () => {
    fitted = false;
  });

  const fit = () => {
    fitted = true;
    const distance = fitDistance(sphere.radius, camera.fov, camera.aspect);
    const direction = new Vector3(1, -1.4, 0.9).normalize();
    camera.position.copy(sphere.center).addScaledVector(direction, distance);
    camera.near = distance / 100;
    camera.far = distance * 100;
    camera.updateProjectionMatrix();
    controls.target.copy(sphere.center);
    controls.update();
    render();
  };

  const resize = () => {
    const width = Math.max(host.clientWidth, 1);
    const height = Math.max(host.clientHeight, 1);
    renderer.setSize(width, height, false);
    camera.aspect = width / height;
    camera.updateProjectionMatrix();
    if (fitted) fit();
    else render();
  };
  const observer = new ResizeObserver(resize);
  observer.observe(host);
  resize();

  return {
    size: { x: dimensions.x, y: dimensions.y, z: dimensions.z },
    fit,
    setPixelRatio(ratio) {
      renderer.setPixelRatio(ratio);
      resize();
    },
    dispose() {
      observer.disconnect();
      controls.dispose();
      model.traverse((child) => {
        if (child instanceof Mesh || child instanceof LineSegments) {
          (child.geometry as BufferGeometry).dispose();
          (child.material as MeshPhongMaterial).dispose();
        }
      });
      renderer.dispose();
      // The engine keeps only a few GL contexts: give this one back now, not when it is collected.
      renderer.forceContextLoss();
      canvas.remove();
    },
  };
}
