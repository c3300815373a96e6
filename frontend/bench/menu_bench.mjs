// Menu refresh benchmark: the full main menu (every command given a handler)
// shaped for Linux and built into a counting native menu, then the refresh
// that follows every keyup and pointerup: the time to evaluate every enabled
// and checked predicate of the tree, as milliseconds and as a share of one
// 60 Hz frame, and the host calls per refresh when nothing changed. Prints
// the peak memory.
// Usage: node bench/menu_bench.mjs [refreshes]
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const refreshes = Number(process.argv[2] ?? 20000);
const FRAME_MS = 1000 / 60;

const entry = `
import { PlanModel } from "./document/plan/plan_model";
import { LayerSet } from "./document/plan/layers";
import { ElementKinds } from "./editor/core/element_kinds";
import { VectorEditor } from "./editor/core/vector_editor";
import { KeyboardManager } from "./editor/commands/keyboard_manager";
import { APPLICATION_COMMANDS } from "./editor/commands/application_commands";
import { bindEditorCommands } from "./editor/core/editor_command_handlers";
import { acceleratorOf } from "./editor/commands/shortcut_keys";
import { buildMainMenu } from "./editor/menu/main_menu";
import { NativeMenu, shapeMenuTree } from "./platform/native_menu";
import { ManualClock } from "./editor/testing/manual_clock";
import { testSettings, RecordingLog, RecordingUi } from "./editor/testing/test_services";

export async function setUp() {
  const settings = testSettings();
  const model = new PlanModel();
  const editor = new VectorEditor({ model, settings, layers: new LayerSet(), kinds: new ElementKinds(), clock: new ManualClock(), ui: new RecordingUi(), log: new RecordingLog(), main: false });
  const keyboard = new KeyboardManager({ settings, platform: "other", log: { warn: () => undefined, error: () => undefined } });
  const handlers = Object.fromEntries(APPLICATION_COMMANDS.map((c) => [c.id, () => undefined]));
  bindEditorCommands(editor, keyboard, handlers);
  const own = () => undefined;
  const tree = buildMainMenu({ editor, keyboard, settings, saveSettings: own, developer: () => true,
    actions: { newPlan: own, loadPlanLocally: own, saveCurrent: own, savePlanLocally: own, planProperties: own, import: own, manual: own, resetTutorials: own, openSourceLicenses: own, softwareBillOfMaterials: own } });
  const shaped = shapeMenuTree(tree, { system: "linux", loggedIn: false, exitWindow: own, quitApp: own });
  let calls = 0;
  const item = (o) => ({ id: o.id, setEnabled: async () => void calls++, setAccelerator: async () => undefined, setChecked: async () => void calls++, isChecked: async () => false });
  const menus = {
    newMenu: async () => ({ append: async () => undefined, setAsAppMenu: async () => undefined }),
    newSubmenu: async (o) => ({ ...item(o), append: async () => undefined }),
    newItem: async (o) => item(o), newIconItem: async (o) => item(o), newCheckItem: async (o) => item(o),
    newPredefinedItem: async (o) => ({ item: o.item }),
  };
  const native = new NativeMenu({ menus, system: "linux", theme: async () => "light", acceleratorOf, log: { log: () => undefined, warn: () => undefined } });
  await native.build(shaped);
  let count = 0;
  const walk = (list) => { for (const e of list) { count++; if (e.children) walk(e.children); } };
  walk(shaped);
  return { native, editor, entries: count, calls: () => calls };
}
`;

const { setUp } = await importEntry(entry, "menu_bench");
const { native, entries, calls } = await setUp();
native.refresh();
const before = calls();
const start = performance.now();
for (let i = 0; i < refreshes; i++) native.refresh();
const perRefresh = (performance.now() - start) / refreshes;
const unchangedCalls = (calls() - before) / refreshes;
console.log(`menu refresh: ${entries} entries, ${native.rememberedCount} followed items`);
console.log(`refresh with nothing changed: ${(perRefresh * 1000).toFixed(2)} µs (${((perRefresh / FRAME_MS) * 100).toFixed(3)} % of a 60 Hz frame), ${unchangedCalls} host calls`);
printPeakMemory();
