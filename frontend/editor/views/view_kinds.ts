// The five view kinds, their follow styles, which renderer setting each uses,
// and the draw distance of the riding views.

export type ViewKind = "2d" | "3d_quarn" | "3d_trackball" | "3d_camera" | "3d_follow";
export type FollowStyle = "chase" | "orbit" | "trackside";
export type ModeKind = "2d" | "3d";

export const VIEW_KINDS: readonly ViewKind[] = ["2d", "3d_quarn", "3d_trackball", "3d_camera", "3d_follow"];
export const FOLLOW_STYLES: readonly FollowStyle[] = ["chase", "orbit", "trackside"];

/** A stored kind; unknown kinds read as "2d". */
export function readViewKind(text: string | undefined): ViewKind {
  return (VIEW_KINDS as readonly string[]).includes(text ?? "") ? (text as ViewKind) : "2d";
}

/** A stored follow style; unknown styles read as "chase". */
export function readFollowStyle(text: string | undefined): FollowStyle {
  return (FOLLOW_STYLES as readonly string[]).includes(text ?? "") ? (text as FollowStyle) : "chase";
}

/** What a mode is told: "2d" in "2d", "3d" otherwise. */
export function modeKind(kind: ViewKind): ModeKind {
  return kind === "2d" ? "2d" : "3d";
}

export function isRidingView(kind: ViewKind): boolean {
  return kind === "3d_camera" || kind === "3d_follow";
}

export interface DrawDistance {
  /** Model units. */
  distance: number;
  /** Where the fade starts: 70 % of the distance. */
  fadeStart: number;
}

/** 150,000 / plan scale model units in the riding views (fading from 70 %); unlimited (none) otherwise. */
export function drawDistance(kind: ViewKind, planScale: number): DrawDistance | undefined {
  if (!isRidingView(kind)) return undefined;
  const distance = 150_000 / (planScale > 0 ? planScale : 1);
  return { distance, fadeStart: 0.7 * distance };
}

const RENDERERS_2D = ["auto-2d", "webgpu", "webgl", "canvas-wireframe", "software-2d"];
const RENDERERS_3D = ["auto-3d", "webgpu", "webgl", "software-3d"];

/** The setting that picks the renderer of a view kind. */
export function rendererSetting(kind: ViewKind): "renderer2dKind" | "renderer3dKind" {
  return kind === "2d" ? "renderer2dKind" : "renderer3dKind";
}

/** The renderer kind for the setting's value; values other than the listed ones mean the automatic choice. */
export function rendererKind(kind: ViewKind, value: string): string {
  const listed = kind === "2d" ? RENDERERS_2D : RENDERERS_3D;
  return listed.includes(value) ? value : listed[0]!;
}
