// The golden images of the small scene: how each is drawn, where it is stored and
// how close a drawing must come to it. Shared by the unit tests and the browser tests.

/** Per channel, in 0..255. */
export const GOLDEN_TOLERANCE = 3;
/** Share of pixels allowed beyond the tolerance. */
export const GOLDEN_OUTLIERS = 0.002;
export const GOLDEN_WIDTH = 320;
export const GOLDEN_HEIGHT = 240;

export const GOLDEN_FILES = {
  software3d: "render/testdata/small_scene_software_3d.png",
  software2d: "render/testdata/small_scene_software_2d.png",
} as const;

export const CLEAR_COLOR = { r: 0.85, g: 0.9, b: 1, a: 1 };
export const ZOOM_2D = 1.2;
