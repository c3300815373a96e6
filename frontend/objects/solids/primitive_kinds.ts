// The table of primitive solid kinds: each kind's parameters with their
// defaults and ranges (real-world millimetres) and its default colour.

export type PrimitiveKind = "sphere" | "cylinder" | "cone" | "pyramid" | "box" | "torus" | "egg" | "tetrahedron" | "octahedron" | "icosahedron" | "dodecahedron";

export interface PrimitiveParameter {
  name: string;
  /** The English label of the dialog field. */
  label: string;
  /** "f" lengths, "i" segment counts. */
  type: "f" | "i";
  initial: number;
  min: number;
  max: number;
}

export interface PrimitiveKindInfo {
  label: string;
  parameters: readonly PrimitiveParameter[];
  color: { r: number; g: number; b: number; a: number };
}

/** The field labels of the parameters; one text per parameter name across the kinds. */
export const PARAMETER_LABELS: Readonly<Record<string, string>> = {
  radius: "Radius (mm)",
  segments: "Segments",
  sizeX: "Width (mm)",
  sizeY: "Depth (mm)",
  sizeZ: "Height (mm)",
  topRadius: "Top radius (mm)",
  topSizeX: "Top width (mm)",
  topSizeY: "Top depth (mm)",
  r: "Tube radius (mm)",
  "r-segments": "Tube segments",
  "R-segments": "Ring segments",
  height: "Height (mm)",
  edge: "Edge length (mm)",
};

const length = (name: string, initial: number, min: number, max: number): PrimitiveParameter => ({ name, label: PARAMETER_LABELS[name] ?? name, type: "f", initial, min, max });
const segments = (name: string, initial: number, max = 128): PrimitiveParameter => ({ name, label: PARAMETER_LABELS[name] ?? name, type: "i", initial, min: 3, max });

const RED = { r: 1, g: 0, b: 0, a: 1 };
const GREEN = { r: 0, g: 0.8, b: 0, a: 1 };
const BLUE = { r: 0, g: 0, b: 1, a: 1 };
const YELLOW = { r: 1, g: 1, b: 0, a: 1 };
const MAGENTA = { r: 1, g: 0, b: 1, a: 1 };
const CYAN = { r: 0, g: 1, b: 1, a: 1 };
const ORANGE = { r: 1, g: 0.55, b: 0, a: 1 };

export const PRIMITIVE_KINDS: Readonly<Record<PrimitiveKind, PrimitiveKindInfo>> = {
  sphere: { label: "Sphere", parameters: [length("radius", 1000, 3, 100000), segments("segments", 16)], color: RED },
  cylinder: { label: "Cylinder", parameters: [length("radius", 500, 3, 100000), length("sizeZ", 1000, 3, 250000), segments("segments", 16)], color: GREEN },
  cone: {
    label: "Cone",
    parameters: [length("radius", 500, 0, 100000), length("sizeZ", 1000, 3, 250000), length("topRadius", 0, 0, 100000), segments("segments", 16)],
    color: BLUE,
  },
  pyramid: {
    label: "Pyramid",
    parameters: [length("sizeX", 2000, 3, 250000), length("sizeY", 2000, 3, 250000), length("sizeZ", 1500, 3, 150000), length("topSizeX", 0, 0, 250000), length("topSizeY", 0, 0, 250000)],
    color: YELLOW,
  },
  box: { label: "Box", parameters: [length("sizeX", 1000, 3, 250000), length("sizeY", 1000, 3, 250000), length("sizeZ", 1000, 3, 250000)], color: YELLOW },
  torus: {
    label: "Torus",
    // The tube radius stays 10 below the ring radius; the ring radius 10 above the tube radius.
    parameters: [length("r", 250, 2, 250000 - 10), length("radius", 1000, 12, 250000), segments("r-segments", 16), segments("R-segments", 64)],
    color: MAGENTA,
  },
  egg: { label: "Egg", parameters: [length("height", 300, 3, 150000), length("radius", 200, 3, 100000), segments("segments", 32, 256)], color: RED },
  tetrahedron: { label: "Tetrahedron", parameters: [length("edge", 1000, 3, 100000)], color: CYAN },
  octahedron: { label: "Octahedron", parameters: [length("edge", 1000, 3, 100000)], color: BLUE },
  icosahedron: { label: "Icosahedron", parameters: [length("edge", 1000, 3, 100000)], color: GREEN },
  dodecahedron: { label: "Dodecahedron", parameters: [length("edge", 1000, 3, 100000)], color: ORANGE },
};

export function isPrimitiveKind(kind: string | undefined): kind is PrimitiveKind {
  return kind !== undefined && Object.hasOwn(PRIMITIVE_KINDS, kind);
}
