// `ShapeLibrary`: the 22 built-in symbols of `Shape` elements, each with its
// id, title, categories, default colours and line width, and its parts (SVG
// path data in a 100 x 100 box with y pointing down, optional own colours).
import type { Rgba } from "../syntax/attribute_texts";

export interface ShapePart {
  path: string;
  fill?: Rgba;
  line?: Rgba;
}

export interface LibraryShape {
  id: string;
  title: string;
  categories: readonly string[];
  lineWidth?: number;
  fill?: Rgba;
  line?: Rgba;
  parts: readonly ShapePart[];
}

const rgb = (hex: string): Rgba => ({ r: parseInt(hex.slice(0, 2), 16) / 255, g: parseInt(hex.slice(2, 4), 16) / 255, b: parseInt(hex.slice(4, 6), 16) / 255, a: 1 });
const BLACK = rgb("000000");
const WHITE = rgb("ffffff");
const SIGN_RED = rgb("ee2c30");
const ORANGE = rgb("ff8c00");
const NONE: Rgba = { r: 0, g: 0, b: 0, a: 0 };

/** Maps the coordinate pairs of path data written with M, L, C and Z only. */
function placed(data: string, scale: number, x: number, y: number): string {
  let pair = 0;
  return data.replace(/-?\d+(?:\.\d+)?/g, (number) => {
    const value = Number(number);
    const mapped = pair++ % 2 === 0 ? x + value * scale : y + value * scale;
    return String(Math.round(mapped * 100) / 100);
  });
}

function circle(cx: number, cy: number, r: number): string {
  return `M${cx - r} ${cy} A${r} ${r} 0 1 0 ${cx + r} ${cy} A${r} ${r} 0 1 0 ${cx - r} ${cy} Z`;
}

const HORSE =
  "M12 48 L22 36 L58 34 L70 14 L76 12 L90 22 L92 30 L84 32 L76 30 L72 48 L74 90 L68 90 L64 60 L34 60 L30 90 L24 90 L22 60 L14 62 L8 74 L6 72 L10 56 Z";
const CAT =
  "M32 94 C18 94 18 66 30 56 L26 22 L40 38 L58 38 L70 22 L68 56 C82 66 82 94 66 94 Z M66 92 C84 92 92 84 90 70 L94 70 C96 88 86 96 66 96 Z";
const COW =
  "M8 40 L70 38 L76 28 L84 26 L92 30 L96 46 L86 50 L82 60 L82 90 L76 90 L74 66 L28 66 L26 90 L20 90 L18 64 L10 58 Z";
const CAPYBARA =
  "M8 70 C8 46 38 34 64 38 C80 40 90 44 96 58 L92 66 C82 72 72 72 62 74 L60 88 L54 88 L52 78 L30 78 L28 88 L22 88 L22 76 C12 76 8 74 8 70 Z";
const GUINEA_PIG =
  "M8 70 C8 46 38 38 64 42 C70 36 76 36 78 44 C88 48 96 56 92 68 C90 78 76 80 60 80 L24 80 C14 80 8 76 8 70 Z";
const PLANE = "M6 52 L40 46 L58 14 L66 14 L58 44 L86 40 L94 28 L98 28 L96 50 L58 56 L66 86 L58 86 L40 58 L6 56 Z";
const PERSON = "M44 10 L56 10 L56 22 L44 22 Z M40 26 L60 26 L66 56 L60 56 L58 40 L58 92 L52 92 L50 62 L48 92 L42 92 L42 40 L40 56 L34 56 Z";

const FLOWCHART = { categories: ["Flowchart"], lineWidth: 1, fill: WHITE, line: BLACK } as const;
const ANIMAL = { categories: ["Animals"], fill: BLACK, line: NONE } as const;

function warning(id: string, title: string, categories: readonly string[], pictogram: string | undefined): LibraryShape {
  return {
    id,
    title,
    categories,
    parts: [
      { path: "M50 4 L98 92 L2 92 Z", fill: SIGN_RED, line: NONE },
      { path: "M50 22 L83 82 L17 82 Z", fill: WHITE, line: NONE },
      ...(pictogram === undefined ? [{ path: "M46 40 L54 40 L54 70 L46 70 Z", fill: BLACK, line: NONE }] : [{ path: placed(pictogram, 0.34, 33, 46), fill: BLACK, line: NONE }]),
      { path: "M30 76 L70 76 L70 79 L30 79 Z", fill: BLACK, line: NONE },
    ],
  };
}

function ban(id: string, title: string, categories: readonly string[], pictograms: readonly string[]): LibraryShape {
  return {
    id,
    title,
    categories,
    parts: [
      { path: circle(50, 50, 48), fill: SIGN_RED, line: NONE },
      { path: circle(50, 50, 38), fill: WHITE, line: NONE },
      ...pictograms.map((path) => ({ path, fill: BLACK, line: NONE })),
    ],
  };
}

/** A bar of a width between two points, as a closed quadrilateral. */
function bar(x0: number, y0: number, x1: number, y1: number, width: number): string {
  const length = Math.hypot(x1 - x0, y1 - y0);
  const nx = (-(y1 - y0) / length) * (width / 2);
  const ny = ((x1 - x0) / length) * (width / 2);
  const p = (x: number, y: number) => `${Math.round(x * 100) / 100} ${Math.round(y * 100) / 100}`;
  return `M${p(x0 + nx, y0 + ny)} L${p(x0 - nx, y0 - ny)} L${p(x1 - nx, y1 - ny)} L${p(x1 + nx, y1 + ny)} Z`;
}

const BIKE = [
  `${circle(33, 62, 11)} ${circle(33, 62, 8)}`,
  `${circle(67, 62, 11)} ${circle(67, 62, 8)}`,
  bar(33, 62, 44, 42, 3),
  bar(44, 42, 58, 62, 3),
  bar(33, 62, 58, 62, 3),
  bar(44, 42, 62, 42, 3),
  bar(62, 42, 67, 62, 3),
  bar(40, 38, 48, 38, 3),
];

export const SHAPE_LIBRARY: readonly LibraryShape[] = [
  { id: "flowchart/terminal", title: "Terminal", ...FLOWCHART, parts: [{ path: "M25 25 L75 25 A25 25 0 0 1 75 75 L25 75 A25 25 0 0 1 25 25 Z" }] },
  { id: "flowchart/document", title: "Document", ...FLOWCHART, parts: [{ path: "M0 10 L100 10 L100 80 C75 65 50 98 25 88 C15 84 6 82 0 82 Z" }] },
  {
    id: "flowchart/database",
    title: "Database",
    ...FLOWCHART,
    parts: [{ path: "M0 15 A50 15 0 0 1 100 15 L100 85 A50 15 0 0 1 0 85 Z" }, { path: "M0 15 A50 15 0 0 0 100 15", fill: NONE }],
  },
  { id: "flowchart/manual-operation", title: "Manual Operation", ...FLOWCHART, parts: [{ path: "M0 20 L100 20 L80 80 L20 80 Z" }] },
  { id: "flowchart/manual-input", title: "Manual Input", ...FLOWCHART, parts: [{ path: "M0 40 L100 15 L100 85 L0 85 Z" }] },
  { id: "flowchart/initialization", title: "Initialization", ...FLOWCHART, parts: [{ path: "M20 20 L80 20 L100 50 L80 80 L20 80 L0 50 Z" }] },
  {
    id: "architecture/cloud",
    title: "Cloud",
    categories: ["Architecture"],
    lineWidth: 1,
    fill: WHITE,
    line: BLACK,
    parts: [{ path: "M25 78 A16 16 0 0 1 18 48 A22 22 0 0 1 50 30 A20 20 0 0 1 82 44 A17 17 0 0 1 80 78 Z" }],
  },
  { id: "simple-animal/horse", title: "Horse", ...ANIMAL, parts: [{ path: HORSE }] },
  { id: "simple-animal/cat", title: "Cat", ...ANIMAL, parts: [{ path: CAT }] },
  { id: "simple-animal/cow", title: "Cow", ...ANIMAL, parts: [{ path: COW }] },
  { id: "simple-animal/capybara", title: "Capybara", ...ANIMAL, parts: [{ path: CAPYBARA }] },
  { id: "simple-animal/guineapig", title: "Guinea Pig", ...ANIMAL, parts: [{ path: GUINEA_PIG }] },
  { id: "simple-animal/pepper", title: "Pepper - guineapig", categories: ["Animals"], fill: NONE, line: ORANGE, parts: [{ path: GUINEA_PIG }] },
  { id: "simple-animal/mika", title: "Mika - cat", categories: ["Animals"], fill: NONE, line: BLACK, parts: [{ path: CAT }] },
  warning("ch/traffic-signs/warning", "Warning Sign", ["Traffic Signs", "Switzerland"], undefined),
  warning("ch/traffic-signs/warning-plane", "Warning Low Flying Aircraft", ["Traffic Signs", "Switzerland", "Aircraft"], PLANE),
  warning("ch/traffic-signs/horse", "Warning Horses", ["Traffic Signs", "Switzerland", "Animals"], HORSE),
  warning("ch/traffic-signs/cat", "Warning Cats", ["Traffic Signs", "Switzerland", "Animals"], CAT),
  warning("ch/traffic-signs/cow", "Warning Cows", ["Traffic Signs", "Switzerland", "Animals"], COW),
  ban("ch/traffic-signs/forbidden", "Driving ban", ["Traffic Signs", "Switzerland"], []),
  ban("ch/traffic-signs/forbidden-bike", "Bike driving ban", ["Traffic Signs", "Switzerland", "Bike"], BIKE),
  ban("ch/traffic-signs/forbidden-walking", "Walking forbidden", ["Traffic Signs", "Switzerland", "Person"], [placed(PERSON, 0.7, 15, 16)]),
];

export function libraryShape(id: string): LibraryShape | undefined {
  return SHAPE_LIBRARY.find((shape) => shape.id === id);
}
