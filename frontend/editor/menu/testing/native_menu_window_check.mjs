// The GTK menu bar of the real application window (the shell's test build
// under Xvfb on a session bus of its own): the bar the application exports
// over org.gtk.Menus has the shaped tree (with the Insert groups' tools and
// their icons, and the Export submenu); Ctrl+S pressed through xdotool
// saves a plan with a piece; Ctrl+C pressed through xdotool puts the piece
// on the clipboard as text, SVG and PNG (read back with xclip), Ctrl+V and
// the bar's Paste activated over the bus each paste a further piece, Ctrl+X
// takes the last one away onto the clipboard; the "Rulers in 2D" check item activated twice
// through org.gtk.Actions flips the page's setting and the plan view's rulers,
// and the action's state follows the page's each time; Ctrl+Q pressed through
// xdotool runs the bar's Exit, which closes the window and ends the program.
// The page announces each step as a "TEST-LOG step NAME" line and waits for a
// file "ack-NAME" that this side writes when the step's outside part is done.
// Usage: QUARN_TEST_BINARY=<build>/src/Quarn5_test node editor/menu/testing/native_menu_window_check.mjs [--screenshot=FILE]
// Ends "N passed, N failed".
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { bundleScript } from "../../../build/page_script.mjs";
import { frontend, testBinary } from "../../../render/webgl/testing/app_window.mjs";
import { activateAction, menuBar as readMenuBar } from "../../frame/testing/menu_bar.mjs";
import { checkReport, readTestResult, removeRunFolder, testScript, windowEnv } from "../../frame/testing/window_report.mjs";

const OBJECT_PATH = "/app/quarn/q";
/** --screenshot=FILE writes a PNG of the screen with the window and its bar, read from Xvfb's framebuffer file. */
const screenshot = process.argv.find((a) => a.startsWith("--screenshot="))?.slice("--screenshot=".length);
const RULERS = "Rulers in 2D";
const PIECE = "QH 2230 Straight 230 mm";

const { check, abort, finish } = checkReport();

const dir = mkdtempSync(join(tmpdir(), "quarn-native-menu-"));
const outside = { env: { ...process.env }, errors: [] };

/** Runs a tool against the window's display and bus; answers its output, or records its failure. */
function tool(command, args) {
  const run = spawnSync(command, args, { env: outside.env, encoding: "utf8", timeout: 30_000 });
  if (run.status !== 0) outside.errors.push(`${command} ${args.join(" ")}: ${run.error ?? run.stderr}`);
  return run.stdout ?? "";
}

const gdbus = (args) => tool("gdbus", ["call", "--session", "--dest", "app.quarn.q", ...args]);
const busTool = (args) => tool("gdbus", args);
const menuBar = () => readMenuBar(busTool);

/** The items of the menu "group/menu" with its sections spread out. */
function spread(menus, key) {
  return (menus.get(key) ?? []).flatMap((item) => (item.label === undefined && item.opens ? spread(menus, item.opens) : [item]));
}

/** The items of the menu the bar opens with this title. */
function menuItems(menus, title) {
  const top = spread(menus, "0/0").find((item) => item.label === title);
  return top?.opens ? spread(menus, top.opens) : [];
}

/** A menu's submenus by label with their items ("Railway": [{label: "Add Signal…", …}, …]). */
function submenus(menus, title) {
  const top = spread(menus, "0/0").find((item) => item.label === title);
  const items = top?.opens ? spread(menus, top.opens) : [];
  return Object.fromEntries(items.filter((item) => item.opens).map((item) => [item.label, spread(menus, item.opens)]));
}

/** Each action's state, by action name ("menu-item-7": [true]). */
function actionStates() {
  const text = gdbus(["--object-path", OBJECT_PATH, "--method", "org.gtk.Actions.DescribeAll"]);
  return new Map([...text.matchAll(/'([^']+)': \((true|false), (?:signature )?'[^']*', (?:@av )?\[([^\]]*)\]\)/g)].map(([, name, enabled, state]) => [name, { enabled: enabled === "true", state: state.replace(/[<>]/g, "") }]));
}

const result = { menus: undefined, rulersAction: undefined, states: [], press: "" };

const steps = {
  menus() {
    const menus = menuBar();
    result.menus = Object.fromEntries(["File", "Edit", "View", "Help"].map((title) => [title, menuItems(menus, title).map((item) => item.label)]));
    result.topLevel = spread(menus, "0/0").map((item) => item.label);
    const groups = submenus(menus, "Insert");
    result.insertGroups = Object.fromEntries(Object.entries(groups).map(([title, items]) => [title, items.map((item) => item.label)]));
    result.insertIcons = Object.values(groups).flat().every((item) => item.icon);
    result.exportItems = submenus(menus, "File").Export?.map((item) => item.label);
    result.rulersAction = menuItems(menus, "View").find((item) => item.label === RULERS)?.action?.replace(/^app\./, "");
  },
  save() {
    // The pointer over the window gives it the keyboard (no window manager runs).
    tool("xdotool", ["mousemove", "640", "400"]);
    tool("xdotool", ["key", "--clearmodifiers", "ctrl+s"]);
  },
  copy() {
    tool("xdotool", ["mousemove", "640", "400"]);
    tool("xdotool", ["key", "--clearmodifiers", "ctrl+c"]);
  },
  clipboard() {
    const read = (target) => spawnSync("xclip", ["-o", "-selection", "clipboard", "-t", target], { env: outside.env, timeout: 10_000 }).stdout ?? Buffer.alloc(0);
    const svg = read("image/svg+xml").toString("utf8");
    result.clipboard = {
      targets: read("TARGETS").toString("utf8").split("\n").filter((t) => ["text/plain", "text/html", "image/svg+xml", "image/png"].includes(t)).sort(),
      svgHasPiece: svg.includes("data-qzf") && svg.includes(encodeURIComponent(PIECE)),
      png: read("image/png").subarray(1, 4).toString("latin1"),
    };
  },
  paste() {
    tool("xdotool", ["key", "--clearmodifiers", "ctrl+v"]);
  },
  cut() {
    tool("xdotool", ["key", "--clearmodifiers", "ctrl+x"]);
  },
  menuPaste() {
    activateAction(busTool, "menu-paste");
  },
  check(page) {
    const before = actionStates().get(result.rulersAction);
    result.states.push({ page, native: before?.state });
    if (result.rulersAction) activateAction(busTool, result.rulersAction);
  },
  settled(page) {
    result.states.push({ page, native: actionStates().get(result.rulersAction)?.state });
  },
  quit() {
    tool("xdotool", ["mousemove", "640", "400"]);
    tool("xdotool", ["key", "--clearmodifiers", "ctrl+q"]);
  },
};

const entry = `export * from "./editor/menu/testing/native_menu_window";`;
const call = `(async () => {
  try {
    return { road: await Checks.nativeMenuRoad(${JSON.stringify(dir)}${screenshot ? `, ${JSON.stringify(join(dir, "screen", "Xvfb_screen0"))}` : ""}) };
  } catch (error) {
    return { error: String(error?.message ?? error) + " " + String(error?.stack ?? "") };
  }
})()`;

async function run() {
  const bundle = await bundleScript({ contents: entry, resolveDir: frontend }, { globalName: "Checks" });
  const config = join(dir, "config", "app.quarn.q");
  mkdirSync(config, { recursive: true });
  // The copy is to carry a drawing and a picture besides the text.
  writeFileSync(
    join(config, "settings.json"),
    '{"openModuleDialogAtStart": false, "disableAllTrainings": true, "language": "en", "clipboardCopySvg": true, "clipboardCopyPng": true}',
  );
  const script = join(dir, "script.js");
  writeFileSync(
    script,
    testScript(bundle, `return await (${call});`),
  );
  // The display and its authority are announced from inside xvfb-run, for xdotool.
  const shell = 'echo "TEST-DISPLAY $DISPLAY $XAUTHORITY"; exec dbus-run-session -- "$@"';
  mkdirSync(join(dir, "screen"));
  const server = `-screen 0 1280x800x24${screenshot ? ` -fbdir ${join(dir, "screen")}` : ""}`;
  const app = spawn("xvfb-run", ["-a", "-s", server, "sh", "-c", shell, "sh", testBinary(), "--test-announce", `--test-script=${script}`], {
    cwd: dir,
    env: windowEnv(dir),
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stderr = "";
  app.stderr.on("data", (chunk) => (stderr = (stderr + chunk).slice(-20_000)));
  const exited = new Promise((done) => app.on("exit", (code, signal) => done({ code, signal })));
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    app.kill("SIGTERM");
  }, 300_000);
  let outcome;
  for await (const line of createInterface({ input: app.stdout })) {
    if (line.startsWith("TEST-DISPLAY ")) {
      const [display, authority] = line.slice(13).split(" ");
      Object.assign(outside.env, { DISPLAY: display, XAUTHORITY: authority });
    } else if (line.startsWith("TEST-BUS ")) {
      outside.env.DBUS_SESSION_BUS_ADDRESS = line.slice(9);
    } else if (line.startsWith("TEST-LOG step ")) {
      const [name, argument] = line.slice(14).split(" ");
      steps[name]?.(argument);
      writeFileSync(join(dir, `ack-${name}-${argument ?? ""}`), "");
    } else if (line.startsWith("TEST-LOG road ")) {
      outcome = { road: JSON.parse(line.slice(14)) };
    } else if (line.startsWith("TEST-RESULT ")) {
      // The script answers only when Ctrl+Q left the window open.
      result.scriptAnswered = true;
      try {
        outcome ??= readTestResult(line);
      } catch (error) {
        outcome ??= { error: error.message };
      }
    }
  }
  result.exit = { ...(await exited), timedOut };
  clearTimeout(timer);
  return outcome ?? { error: `the window ended without a result\n${stderr}` };
}

let outcome;
try {
  outcome = await run();
} finally {
  removeRunFolder(dir);
}
if (outcome.error !== undefined) abort("the native menu bar in the application window", outcome.error);
const { road } = outcome;
if (screenshot && road.screen) {
  writeFileSync(screenshot, Buffer.from(road.screen.split(",")[1], "base64"));
  console.log(`     wrote ${screenshot}`);
}
const { menus } = result;
check("the outside tools reached the window's display and bus", outside.errors.length === 0, outside.errors.join("; "));
check("the window shows the bar above the page", road.barShown === true, `bar shown: ${road.barShown}`);
check("the bar has File, Edit, View and Help and no application menu", ["File", "Edit", "View", "Help"].every((t) => result.topLevel?.includes(t)) && !result.topLevel?.includes(""), JSON.stringify(result.topLevel));
check("Settings sits at the end of Edit, Exit at the end of File", menus?.Edit.at(-1) === "Settings…" && menus.File.at(-1) === "Exit", JSON.stringify(menus));
check(
  "Insert holds the groups of the add tools that have a handler, in table order",
  JSON.stringify(result.insertGroups) ===
    JSON.stringify({
      Railway: ["Add Signal…", "Add Pole…", "Add barrier…", "Add Chassis…", "Add Bridge…", "Add Platform…", "Add Canopy…", "Add Station Building…", "Add Train Hall…", "Add Engine Shed…", "Add Water Tower…"],
      Buildings: ["Add Building…", "Add Tower…", "Wind Turbine…", "Round basin…", "Box basin…"],
      Parts: ["Add Window…", "Add Door…", "Add Blinds…", "Add Awning…", "Add Balcony…", "Add Chimney…", "Add Stairs…", "Add Ladder…", "Add Seats…", "Add Clock…", "Add Switch…"],
      Scenery: ["Add Terrain…", "Add Tree…", "Add Lamp…", "Add 3D shape…", "Add compass…", "Add Walker…", "Add Walking Figure…", "Add Camera…", "Add Drone…", "Add Car…", "Add Body…"],
    }),
  JSON.stringify(result.insertGroups),
);
check("every add tool of the Insert groups has its icon", result.insertIcons === true);
check("File > Export lists HPGL, DXF, SVG, STL, 3MF, glTF and Version 4", JSON.stringify(result.exportItems) === JSON.stringify(["HPGL…", "DXF…", "SVG…", "STL…", "3MF…", "glTF…", "Version 4…"]), JSON.stringify(result.exportItems));
check("View lists Display overrides…", menus?.View.includes("Display overrides…"), JSON.stringify(menus?.View));
check("About… sits at the end of Help", menus?.Help.at(-1) === "About…", JSON.stringify(menus));
check("a piece was laid and left the plan modified", road.pieces === 1 && road.modifiedBeforeSave, `${road.pieces} pieces`);
check("Ctrl+S pressed on the window saved the plan", road.saved && road.savedBytes > 0 && !road.modifiedAfterSave, `${road.savedBytes} bytes`);
check("the save came through the bar's accelerator, the flips through the bar's item", JSON.stringify(road.clicks) === JSON.stringify(["saveCurrent", "toggleRulers2d", "toggleRulers2d"]), JSON.stringify(road.clicks));
check("Ctrl+C put the piece on the shell's clipboard", road.copied === true);
check(
  "the clipboard holds text, HTML, the drawing with the piece's data and a PNG",
  JSON.stringify(result.clipboard?.targets) === JSON.stringify(["image/png", "image/svg+xml", "text/html", "text/plain"]) && result.clipboard.svgHasPiece && result.clipboard.png === "PNG",
  JSON.stringify(result.clipboard),
);
check("Ctrl+V, then the bar's Paste, each pasted one more piece", JSON.stringify(road.pasted) === JSON.stringify([2, 3]), JSON.stringify(road.pasted));
check("Ctrl+X took the pasted piece away and put it on the shell's clipboard", road.cut === true);
check("the check item's action was found on the bus", result.rulersAction !== undefined);
const [first, second] = road.check;
const flips = [first?.setting === false && first.followed && first.inset === 0, second?.setting === true && second.followed && second.inset > 0];
check("activating the check item over the bus turns the rulers off, then on again", flips.every(Boolean), JSON.stringify(road.check));
// The action's state before each activation and once the page has followed: always the page's setting.
const expected = [
  { page: "true", native: "true" },
  { page: "false", native: "false" },
  { page: "false", native: "false" },
  { page: "true", native: "true" },
];
check("the check mark follows the page's setting", JSON.stringify(result.states) === JSON.stringify(expected), JSON.stringify(result.states));
check(
  "Ctrl+Q pressed on the window closed it and ended the program",
  result.scriptAnswered !== true && result.exit.code === 0 && !result.exit.timedOut,
  JSON.stringify({ scriptAnswered: result.scriptAnswered === true, ...result.exit }),
);
finish();
