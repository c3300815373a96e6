// The application command table: the 77 file, view, tools, driving and insert
// commands that the application frame binds. The "inserting_rails" commands
// and the scoped commands without handler are forwarded to the active mode.
import type { CommandDefinition } from "./command_definition";

interface Extra {
  held?: boolean;
  developerOnly?: boolean;
}

const command = (id: string, mode: string | undefined, keys: string[], description: string, extra: Extra = {}): CommandDefinition => ({
  id,
  ...(mode === undefined ? {} : { mode }),
  keys,
  description,
  ...(extra.held ? { held: true } : {}),
  ...(extra.developerOnly ? { developerOnly: true } : {}),
});

const NAV = "navigation";
const RAILS = "inserting_rails";
const held: Extra = { held: true };
const devel: Extra = { developerOnly: true };

export const APPLICATION_COMMANDS: readonly CommandDefinition[] = [
  command("escape", undefined, ["Escape"], "Cancel current operation"),
  command("settings", undefined, ["mod+,"], "Open settings"),
  command("saveCurrent", undefined, ["mod+s"], "Save"),
  command("savePlanAs", undefined, ["mod+shift+s"], "Save as"),
  command("loadPlan", undefined, ["mod+o"], "Open plan"),
  command("print", undefined, ["mod+p"], "Print"),
  command("manual", undefined, ["f1"], "Open the manual"),
  command("set-layer", NAV, ["l"], "Move selection to layer"),
  command("addNewRail", NAV, ["a"], "Add new rail"),
  command("startPolyline", NAV, ["k"], "Draw polyline"),
  command("startCircle", NAV, ["c"], "Draw circle"),
  command("toggle2d3d", NAV, ["v"], "Switch between 2D and 3D"),
  command("layers-tool", undefined, ["shift+l"], "Show layer tool"),
  command("environment-tool", undefined, ["shift+e"], "Show environment tool"),
  command("selectModules", NAV, ["m"], "Select track libraries"),
  command("findTrack", NAV, ["mod+f"], "Find a track by its number"),
  command("openModuleEditor", NAV, ["shift+m"], "Open module editor"),
  command("copy", NAV, ["mod+c"], "Copy selection"),
  command("cut", NAV, ["mod+x"], "Cut selection"),
  command("paste", NAV, ["mod+v"], "Paste"),
  command("cockpitSpeedUp", NAV, ["arrowup"], "Drive or walk forward", held),
  command("cockpitSpeedDown", NAV, ["arrowdown"], "Drive or walk backward", held),
  command("cockpitTurnLeft", NAV, ["arrowleft"], "Steer left", held),
  command("cockpitTurnRight", NAV, ["arrowright"], "Steer right", held),
  command("cockpitLiftUp", NAV, ["e"], "Climb", held),
  command("cockpitLiftDown", NAV, ["q"], "Descend", held),
  command("cockpitLookUp", NAV, ["pageup"], "Look up", held),
  command("cockpitLookDown", NAV, ["pagedown"], "Look down", held),
  command("cockpitRun", NAV, ["shift"], "Run or full throttle", held),
  command("toggleNextSwitchableInCockpit", NAV, ["space"], "Switch next turnout ahead"),
  command("respawnRidden", NAV, ["b"], "Put what you ride back to its start"),
  command("boardRidden", NAV, ["enter"], "Board the vehicle you stand beside, or step out"),
  command("mirrorHorizontal", NAV, [], "Mirror horizontally"),
  command("mirrorVertical", NAV, [], "Mirror vertically"),
  command("rideCamera", NAV, [], "Look through a train or walker"),
  command("followCamera", NAV, [], "Follow a train or walker from outside"),
  command("csg_subtract", NAV, ["-"], "Subtract solids or paths"),
  command("csg_subtract_keep", NAV, ["alt+-"], "Subtract solids or paths, keep originals"),
  command("csg_union", NAV, ["+", "shift++"], "Merge solids or paths"),
  command("csg_union_keep", NAV, ["alt++", "alt+shift++"], "Merge solids or paths, keep originals"),
  command("csg_intersect", NAV, ["/", "shift+/"], "Intersect solids or paths"),
  command("csg_intersect_keep", NAV, ["alt+/", "alt+shift+/"], "Intersect solids or paths, keep originals"),
  command("install", NAV, ["shift+i"], "Install into host"),
  command("switchTargetConnector", RAILS, ["a"], "Switch target connector"),
  command("switchDockingConnector", RAILS, ["s"], "Switch docking connector"),
  command("nextOfType", RAILS, ["w"], "Next rail of this type"),
  command("prevOfType", RAILS, ["q"], "Previous rail of this type"),
  command("selectTypeStraight", RAILS, ["1"], "Choose straight track"),
  command("selectTypeCurve", RAILS, ["2"], "Choose curved track"),
  command("selectTypeSwitch", RAILS, ["3"], "Choose turnout"),
  command("selectTypeCrossing", RAILS, ["4"], "Choose crossing"),
  command("selectTypeCrossingSwitch", RAILS, ["5"], "Choose crossing with turnout"),
  command("selectTypeFlex", RAILS, ["6"], "Choose flex track"),
  command("selectTypeTransition", RAILS, ["7"], "Choose transition track"),
  command("selectTypeSpecial", RAILS, ["8"], "Choose special element"),
  command("confirmInsertion", RAILS, ["enter"], "Confirm insertion"),
  command("findTrack", RAILS, ["mod+f"], "Find a track by its number"),
  command("switchDragConnector", "dragging_elements", ["s"], "Switch docking connector"),
  command("about", undefined, [], "About Quarn"),
  command("newTree", undefined, [], "Insert tree"),
  command("newTrackAnnotation", undefined, [], "Insert track annotation"),
  command("refreshTrackAnnotations", undefined, [], "Refresh track annotations"),
  command("newTable", undefined, [], "Insert table"),
  command("newBuilding", undefined, [], "Insert building"),
  command("newBridge", undefined, [], "Insert bridge"),
  command("insertObjectRepository", undefined, [], "Insert object from repository"),
  command("setWorkPlane", undefined, [], "Set work plane"),
  command("showInventory", undefined, [], "Show inventory"),
  command("showRenderstats", undefined, [], "Show renderer statistics"),
  command("showDisplayOverrides", undefined, [], "Show rail display settings"),
  command("insertPrimitive", undefined, [], "Insert primitive solid"),
  command("setAllSpawnsHere", NAV, [], "Store everything as it is now as the start"),
  command("model-inspector", NAV, ["mod+i"], "Open model inspector", devel),
  command("testimport", NAV, ["shift+g"], "Test 3DS import", devel),
  command("sceneDebugger", NAV, ["d"], "Open scene debugger", devel),
  command("raytracer", NAV, ["x"], "Open ray tracer", devel),
  command("softwareRenderer", NAV, ["shift+x"], "Open software renderer", devel),
];
