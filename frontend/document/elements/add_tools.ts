// The "add" tools: menu entries that create an element of one type (or run a
// command), grouped for the menus, with their icons as SVG path data.
import type { ElementContext } from "./element_context";
import { elementRegistry, type ElementRegistry } from "./element_registry";
import { ParametricElement } from "./parametric_element";
import type { PlanElement } from "./plan_element";

export type AddToolGroup = "railway" | "buildings" | "parts" | "scenery";

export interface AddTool {
  group: AddToolGroup;
  /** SVG path data on a 24 x 24 box. */
  icon: string;
  strokeWidth: number;
  /** Command id, also the i18n key of the menu text. */
  commandId: string;
  /** English menu text. */
  menuText: string;
  /** The element type the tool creates, or none when it runs a command. */
  elementType: string | undefined;
  command: string | undefined;
  /** Fills in a new element beyond its type's defaults. */
  prepare: ((element: PlanElement) => void) | undefined;
  developerOnly: boolean;
}

interface ToolRow {
  group: AddToolGroup;
  commandId: string;
  menuText: string;
  elementType?: string;
  command?: string;
  prepare?: (element: PlanElement) => void;
  developerOnly?: boolean;
  strokeWidth?: number;
  icon: string;
}

function setKind(kind: string): (element: PlanElement) => void {
  return (element) => {
    if (element instanceof ParametricElement) element.kind = kind;
  };
}

function setTextParameter(name: string, value: string): (element: PlanElement) => void {
  return (element) => {
    if (element instanceof ParametricElement) element.parameters.set(name, "s", value);
  };
}

const ROWS: readonly ToolRow[] = [
  { group: "railway", commandId: "add-signal", menuText: "Add Signal…", elementType: "ParamSignal", icon: "M12 22V9M8 3h8v6H8zM12 5v0M12 7v0" },
  { group: "railway", commandId: "add-pole", menuText: "Add Pole…", elementType: "PropPole", icon: "M8 22V2M8 5h12M14 5v4" },
  { group: "railway", commandId: "add-barrier", menuText: "Add barrier…", elementType: "ParamBarrier", icon: "M4 22V12M4 14l18-6M8 13l2 -1M14 11l2-1" },
  { group: "railway", commandId: "add-chassis", menuText: "Add Chassis…", elementType: "Chassis", icon: "M2 16h20M4 12h16v4H4zM7 19a2 2 0 1 0 0.1 0M17 19a2 2 0 1 0 0.1 0" },
  { group: "railway", commandId: "add-bridge", menuText: "Add Bridge…", elementType: "ParamBridge", icon: "M2 9h20M4 9v11M20 9v11M4 20c2-7 14-7 16 0" },
  { group: "railway", commandId: "add-platform", menuText: "Add Platform…", elementType: "ParamPlatform", icon: "M2 14h20v4H2zM2 10h20" },
  { group: "railway", commandId: "add-canopy", menuText: "Add Canopy…", elementType: "ParamCanopy", icon: "M2 8l10-4 10 4M6 8v12M18 8v12" },
  { group: "railway", commandId: "add-station", menuText: "Add Station Building…", elementType: "ParamStation", icon: "M3 21V10l9-6 9 6v11zM9 21v-6h6v6M10 10h4" },
  { group: "railway", commandId: "add-train-hall", menuText: "Add Train Hall…", elementType: "ParamTrainHall", icon: "M2 21V12a10 9 0 0 1 20 0v9M7 21v-6M17 21v-6" },
  { group: "railway", commandId: "add-engine-shed", menuText: "Add Engine Shed…", elementType: "ParamEngineShed", icon: "M2 21V9l10-5 10 5v12M6 21v-8h5v8M13 21v-8h5v8" },
  { group: "railway", commandId: "add-water-tower", menuText: "Add Water Tower…", elementType: "ParamWaterTower", icon: "M6 4h12v7H6zM8 11l-2 11M16 11l2 11M8 16h8" },
  { group: "railway", commandId: "add-slider", menuText: "Add Slider…", elementType: "ParamSlider", developerOnly: true, icon: "M2 18h20M8 12h8v6H8zM4 15l3-3M20 15l-3-3" },
  { group: "buildings", commandId: "add-building", menuText: "Add Building…", elementType: "PropBuilding", icon: "M4 21V10l8-6 8 6v11zM10 21v-5h4v5" },
  { group: "buildings", commandId: "add-tower", menuText: "Add Tower…", elementType: "ParamTower", icon: "M8 22V7l4-5 4 5v15zM12 11a2 2 0 1 0 0.1 0" },
  { group: "buildings", commandId: "add-wind-turbine", menuText: "Wind Turbine…", elementType: "WindTurbine", icon: "M12 22V10M12 10L5 4M12 10l8-2M12 10l-1 8" },
  { group: "buildings", commandId: "new/round-bassin", menuText: "Round basin…", elementType: "WaterTreatmentBasin", icon: "M3 12a9 5 0 1 0 18 0a9 5 0 1 0-18 0M3 12v4a9 5 0 0 0 18 0v-4M12 12h8" },
  { group: "buildings", commandId: "new/box-bassin", menuText: "Box basin…", elementType: "WaterTreatmentBasin", prepare: setKind("box_basin"), icon: "M3 8h18v10H3zM3 12h18M12 8v10" },
  { group: "buildings", commandId: "add-carousel", menuText: "Add Carousel…", elementType: "ParamCarousel", developerOnly: true, icon: "M4 14a8 4 0 1 0 16 0a8 4 0 1 0-16 0M12 14V3M6 9l6-6 6 6" },
  { group: "parts", commandId: "add-window", menuText: "Add Window…", elementType: "ParamWindows", icon: "M5 3h14v18H5zM12 3v18M5 12h14" },
  { group: "parts", commandId: "add-door", menuText: "Add Door…", elementType: "ParamDoors", icon: "M6 22V3h12v19M15 13v0M3 22h18" },
  { group: "parts", commandId: "add-blinds", menuText: "Add Blinds…", elementType: "ParamBlinds", icon: "M5 3h14v18H5zM5 7h14M5 11h14M5 15h14" },
  { group: "parts", commandId: "add-awning", menuText: "Add Awning…", elementType: "ParamAwning", icon: "M3 5h18M3 5l3 8h15l-3-8M6 13v3M9 13v3M12 13v3M15 13v3M18 13v3" },
  { group: "parts", commandId: "add-balcony", menuText: "Add Balcony…", elementType: "ParamBalcony", icon: "M3 14h18v3H3zM3 14V8M21 14V8M3 8h18M8 8v6M13 8v6M18 8v6" },
  { group: "parts", commandId: "add-chimney", menuText: "Add Chimney…", elementType: "ParamChimney", icon: "M8 22V6h8v16M6 6h12V3H6zM2 22l6-4M22 22l-6-4" },
  { group: "parts", commandId: "add-stairs", menuText: "Add Stairs…", elementType: "ParamStairs", icon: "M2 21h5v-4h5v-4h5V9h5V5" },
  { group: "parts", commandId: "add-ladder", menuText: "Add Ladder…", elementType: "ParamLadder", icon: "M7 2v20M17 2v20M7 6h10M7 10h10M7 14h10M7 18h10" },
  { group: "parts", commandId: "add-seats", menuText: "Add Seats…", elementType: "ParamSeats", icon: "M5 4v12h10M5 12h10v8M15 16h4v4M5 16v4" },
  { group: "parts", commandId: "add-clock", menuText: "Add Clock…", elementType: "Clock", icon: "M3 12a9 9 0 1 0 18 0a9 9 0 1 0-18 0M12 7v5l3 3" },
  { group: "parts", commandId: "add-switch", menuText: "Add Switch…", elementType: "ActionButton", icon: "M4 8h16v8H4zM12 12a2 2 0 1 0 0.1 0" },
  { group: "scenery", commandId: "add-terrain", menuText: "Add Terrain…", elementType: "ParametricTerrain", prepare: setTextParameter("surfacePalette", "alpine"), icon: "M2 20l6-9 4 5 3-4 7 8z" },
  { group: "scenery", commandId: "add-tree", menuText: "Add Tree…", elementType: "PropTree", icon: "M12 22v-7M12 2l-7 11h14zM12 6l-5 8" },
  { group: "scenery", commandId: "add-lamp", menuText: "Add Lamp…", elementType: "Lamp", icon: "M12 22V6M12 6h6M16 6l2 4h-4zM9 22h6" },
  { group: "scenery", commandId: "add-3d-shape", menuText: "Add 3D shape…", command: "insertPrimitive", icon: "M12 2l9 5v10l-9 5-9-5V7zM12 12l9-5M12 12v10M12 12L3 7" },
  { group: "scenery", commandId: "add-compass", menuText: "Add compass…", elementType: "Compass", icon: "M3 12a9 9 0 1 0 18 0a9 9 0 1 0-18 0M12 4l3 8-3 8-3-8z" },
  { group: "scenery", commandId: "add-walker", menuText: "Add Walker…", elementType: "Walker", icon: "M12 4a2 2 0 1 0 0.1 0M12 7v7M12 9l-4 3M12 9l4 3M12 14l-3 7M12 14l3 7" },
  { group: "scenery", commandId: "add-walking-figure", menuText: "Add Walking Figure…", elementType: "Quadruped", icon: "M4 9h2l2-3M6 9h10l3-3h2M8 9v9M16 9v9M7 18h2M15 18h2M19 6l1 3" },
  { group: "scenery", commandId: "add-camera", menuText: "Add Camera…", elementType: "Camera", icon: "M3 7h13v10H3zM16 10l5-3v10l-5-3" },
  { group: "scenery", commandId: "add-drone", menuText: "Add Drone…", elementType: "Drone", icon: "M9 10h6v4H9zM3 5h6M15 5h6M3 19h6M15 19h6M6 5l3 5M18 5l-3 5M6 19l3-5M18 19l-3-5" },
  { group: "scenery", commandId: "Car/add", menuText: "Add Car…", elementType: "Car", icon: "M3 16V11l3-5h10l4 5v5zM3 11h18M7 18a2 2 0 1 0 0.1 0M17 18a2 2 0 1 0 0.1 0" },
  { group: "scenery", commandId: "Boat/add", menuText: "Add Boat…", elementType: "Boat", icon: "M2 15h20l-3 5H5zM12 15V3l7 9h-7" },
  { group: "scenery", commandId: "add-loft", menuText: "Add Body…", elementType: "ParamLoft", icon: "M4 8c0-3 16-3 16 0v8c0 3-16 3-16 0zM4 8c0 3 16 3 16 0" },
  { group: "scenery", commandId: "add-solar-roof", menuText: "Add Solar Roof…", elementType: "SolarRoofHorizon", developerOnly: true, strokeWidth: 8, icon: "M2 18l6-10h14l-6 10zM9 13h9" },
  { group: "scenery", commandId: "add-glider", menuText: "Add Glider…", elementType: "Glider", developerOnly: true, icon: "M2 12h20M12 8v8M10 20h4M12 16v4" },
  { group: "scenery", commandId: "Tank/add", menuText: "Add Tank…", elementType: "Tank", developerOnly: true, icon: "M3 14h18v4H3zM7 10h9v4H7zM16 11h6" },
  { group: "scenery", commandId: "add-connector", menuText: "Add Connector…", elementType: "ParamConnector", developerOnly: true, icon: "M4 8h7v8H4zM13 10h7v4h-7zM11 12h2" },
  { group: "scenery", commandId: "add-telescopic-stick", menuText: "Add Telescopic Stick…", elementType: "ParamTelescope", developerOnly: true, icon: "M3 19l5-5M7 15l6-6M12 10l6-6M18 4l2 2" },
];

const TOOLS: readonly AddTool[] = ROWS.map((row) => ({
  group: row.group,
  icon: row.icon,
  strokeWidth: row.strokeWidth ?? 3,
  commandId: row.commandId,
  menuText: row.menuText,
  elementType: row.elementType,
  command: row.command,
  prepare: row.prepare,
  developerOnly: row.developerOnly ?? false,
}));

/** The tools in menu order; developer-only tools exist only while the developer features are on. */
export function addTools(developer: boolean, group?: AddToolGroup): AddTool[] {
  return TOOLS.filter((tool) => (developer || !tool.developerOnly) && (group === undefined || tool.group === group));
}

/** The first tool creating an element type. */
export function addToolForType(type: string, developer = true): AddTool | undefined {
  return addTools(developer).find((tool) => tool.elementType === type);
}

/** A new element of the tool's type, prepared as the tool wants it; none for tools that run a command. */
export function createFromTool(
  tool: AddTool,
  context: ElementContext | undefined,
  registry: ElementRegistry = elementRegistry,
): PlanElement | undefined {
  if (tool.elementType === undefined) return undefined;
  const element = registry.create(tool.elementType, context);
  tool.prepare?.(element);
  return element;
}
