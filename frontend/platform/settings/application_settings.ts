// The application settings registered once the frame is built (start-up step
// 12): input, appearance, editing, export, clipboard and rendering options.
// What each one does belongs to the part of the page that reads it.
import type { SettingChoice, SettingsRegistry } from "./settings_registry";

const choices = (...entries: [string, string, string?][]): SettingChoice[] =>
  entries.map(([id, title, description]) => (description === undefined ? { id, title } : { id, title, description }));

const SHADOW_SIZES = choices(...["256", "512", "1024", "2048", "4096", "8192", "16384"].map((size): [string, string] => [size, size]));

export interface ApplicationSettingsOptions {
  /** The platform's name ("windows", "linux", "macos", or a browser's). */
  platform: string;
}

export function registerApplicationSettings(registry: SettingsRegistry, options: ApplicationSettingsOptions): void {
  const onMac = options.platform.toLowerCase().includes("mac");
  const onLinux = options.platform.toLowerCase().includes("linux");
  const r = registry;
  const bool = (key: string, group: string, title: string, description: string, value: boolean) =>
    r.registerBoolean(key, group, title, description, value);

  // General
  r.registerSingleSelect("menu_density", choices(["dense", "Dense"], ["sparse", "Sparse"]), "general", "Menu density", "How closely menu entries are set", "sparse").site();
  r.registerSingleSelect(
    "presenceSharing",
    choices(["all", "Everything"], ["selection", "Only the selection"], ["none", "Nothing"]),
    "general",
    "Share presence",
    "What others working on a shared plan see of you",
    "all",
  );
  bool("presenceShareDriving", "general", "Share driving", "Others see the train you drive", true);

  // Input and interaction
  r.registerSingleSelect("wheelIn2d", choices(["zooms", "Zooms"], ["pans", "Pans"]), "interaction", "Mouse wheel in 2D", "What the mouse wheel does in the plan view", onMac ? "pans" : "zooms");
  bool("zoomOnScroll", "interaction", "Zoom on scroll", "Replaced by the mouse wheel setting", true).hidden();
  r.registerFloat("doubleClickTimeout", "interaction", "Double-click time", "Longest time between the two clicks of a double click", 0.5, 0.001, 10, "time", "ms");
  r.registerFloat("longPressTimeout", "interaction", "Long-press time", "How long a press lasts before it counts as a long press", 0.8, 0.001, 10, "time", "ms");
  r.registerFloat("panningTimeout", "interaction-advanced", "Panning delay", "How long a press waits before it starts panning", 0.1, 0.01, 1, "time", "ms");
  bool("selectConnectedElementsOnDoubleClick", "interaction", "Double click selects connected", "A double click selects everything connected to the element", true);
  bool("enableLongPress", "interaction", "Long press", "A long press opens the context menu", true);
  r.registerSingleSelect("ridingSticks", choices(["auto", "On touch devices"], ["on", "Always"], ["off", "Never"]), "interaction", "On-screen sticks for driving", "Thumb sticks over the plan for driving a train or walker.", "auto");
  r.registerSingleSelect("flyingImpact", choices(["bump", "Bump"], ["fatal", "Crash"]), "interaction", "Flying impact", "What happens when a flyer hits something", "bump");
  r.registerSingleSelect("flyingStyle", choices(["plane", "Plane"], ["drone", "Drone"]), "interaction", "Flying style", "How the flyer is steered", "plane");
  r.registerFloat("heightDraggingPrecisionM", "interaction-advanced", "Height dragging precision", "The step of heights set by dragging", 0.0005, 0, undefined, "length", "mm");

  // Appearance
  r.registerSingleSelect(
    "handleSize",
    choices(["auto", "Automatic"], ["normal", "Normal"], ["large", "Large"], ["larger", "Larger"]),
    "appearance",
    "Handle size",
    "The size of the editing handles",
    "auto",
  );
  bool("blinkingTextCursor", "appearance", "Blinking text cursor", "The text cursor blinks", true);
  bool("showRulersIn2d", "appearance", "Rulers in 2D", "Shows rulers around the plan view", true);
  bool("showScrollbarsIn2d", "appearance", "Scroll bars in 2D", "Shows scroll bars in the plan view", true);
  r.registerString("environmentOpenSections", "appearance", "Open environment sections", "", "time,sun").hidden();
  bool("environmentAdvanced", "appearance", "Advanced environment", "", false).hidden();
  bool("showGrid", "appearance", "Show grid", "Shows the grid in the plan view", false);
  bool("keep2dGridIn3d", "appearance", "Keep 2D grid in 3D", "Shows the plan grid in the 3D views too", false);
  bool("showElementNames", "appearance", "Show element names", "Shows the names of elements in the plan view", false);

  // Editing
  bool("modelScaleLengths", "editing", "Lengths at model scale", "Element editors show lengths at model scale", true);
  bool("placeOnSurface", "editing", "Place on surfaces", "New objects are placed on the surface under them", true);
  r.registerSingleSelect(
    "csgStoreCache",
    choices(["time", "Only what is slow to rebuild"], ["none", "No cache"], ["top", "Top-level only"], ["all", "All nodes"]),
    "editing-advanced",
    "Store computed solids",
    "Which computed solid meshes are saved with the plan",
    "time",
  );
  bool("cloudSaveStoreCache", "editing-advanced", "Store computed solids on the server", "Plans saved to the server keep their computed solid meshes", false);

  // Snapping
  r.registerInteger("snapDistance", "snapping", "Snap distance", "How near, in pixels, the pointer snaps", 100, 1);
  bool("snapGrid", "snapping", "Snap to grid", "", true);
  bool("snapGuideline", "snapping", "Snap to guidelines", "", true);
  bool("snapPoi", "snapping", "Snap to points of interest", "", true);
  bool("snapGround", "snapping", "Snap to the ground", "", true);
  bool("snapDirection", "snapping", "Snap directions", "", true);
  bool("highlightSnapPoints", "snapping", "Highlight snap points", "", true);
  bool("snapObjectAlignment", "snapping", "Snap to object alignment", "", true).developerOnly();
  bool("snapEqualDistance", "snapping", "Snap to equal distances", "", true).developerOnly();

  // Export
  r.registerInteger("svgExportPrecision", "export", "SVG precision", "Decimals of SVG coordinates", 5, 0, 10).hidden();
  bool("svgExportAbsoluteCoords", "export", "SVG absolute coordinates", "", false).hidden();
  bool("svgExportBakeTransform", "export", "SVG without transforms", "", false).hidden();
  bool("gltfExportBinary", "export", "Binary glTF", "", false).hidden();
  bool("printImagesJpeg", "export", "Print images as JPEG", "", true).hidden();
  bool("printImagesDownsample", "export", "Downsample printed images", "", true).hidden();

  // Clipboard
  bool("clipboardCopySvg", "clipboard", "Copy SVG", "Copies the selection as SVG too", false);
  bool("clipboardCopyPng", "clipboard", "Copy PNG", "Copies the selection as a picture too", true).hidden(onLinux);
  r.registerInteger("clipboardCopyMaxWidth", "clipboard", "Largest picture width", "In pixels", 1920, 128, 7680);
  r.registerInteger("clipboardCopyMaxHeight", "clipboard", "Largest picture height", "In pixels", 1080, 128, 4320);

  // Rendering
  bool("render2dDirectionalLight", "rendering", "Sun light in 2D", "", false);
  bool("render2dDirectionalShadow", "rendering", "Sun shadows in 2D", "", false);
  bool("render2dPainterOrder", "rendering-advanced", "Painter's order in 2D", "", true);
  bool("render2dSlowObjectAabbCulling", "rendering-advanced", "Cull slow objects in 2D", "", true);
  bool("render3dDirectionalLight", "rendering", "Sun light in 3D", "", true);
  bool("render3dDirectionalShadow", "rendering", "Sun shadows in 3D", "", true);
  r.registerSingleSelect(
    "render3dDynamicLights",
    choices(["0", "Off"], ["1", "1"], ["2", "2"], ["4", "4"], ["8", "8"]),
    "rendering",
    "Dynamic lights",
    "How many lamps light the 3D scene",
    "4",
  );
  bool("render3dDynamicLightShadow", "rendering", "Lamp shadows", "", true);
  bool("render3dText", "rendering-advanced", "Texts in 3D", "", false).developerOnly();
  r.registerSingleSelect("renderShadowDirectionalMain", SHADOW_SIZES, "rendering-advanced", "Sun shadow size", "", "2048");
  r.registerSingleSelect("renderShadowDirectionalSecondary", SHADOW_SIZES, "rendering-advanced", "Second sun shadow size", "", "2048");
  r.registerSingleSelect("renderShadowPointMain", SHADOW_SIZES, "rendering-advanced", "Lamp shadow size", "", "512");
  r.registerSingleSelect("renderShadowPointSecondary", SHADOW_SIZES, "rendering-advanced", "Second lamp shadow size", "", "512");
  r.registerSingleSelect(
    "renderer2dKind",
    choices(["auto-2d", "Automatic"], ["webgpu", "WebGPU"], ["webgl", "WebGL"], ["canvas-wireframe", "Canvas wireframe"], ["software-2d", "Software"]),
    "rendering",
    "2D renderer",
    "",
    "auto-2d",
  );
  r.registerSingleSelect(
    "renderer3dKind",
    choices(["auto-3d", "Automatic"], ["webgpu", "WebGPU"], ["webgl", "WebGL"], ["software-3d", "Software"]),
    "rendering",
    "3D renderer",
    "",
    "auto-3d",
  );

  // The colour dialog: each section's open state and the bookmarked colours
  bool("colorDialogShowWebPalette", "appearance", "Web palette open", "", true).hidden();
  bool("colorDialogShowCustomColor", "appearance", "Custom colour open", "", true).hidden();
  bool("colorDialogShowUserPalette", "appearance", "Bookmarked colours open", "", true).hidden();
  bool("colorDialogShowUsedColors", "appearance", "Used colours open", "", true).hidden();
  r.registerStringList("favorite-colors", "appearance", "Bookmarked colours", "", []).hidden();
}
