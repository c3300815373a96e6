// The contract of the host interface as the page relies on it: cases that run
// unchanged against the fake host (in vitest) and against the real shell (in a
// window through a test page). A case throws an Error when the host breaks the
// contract. Cases touch files only inside a fresh folder of the temporary folder.
import { BaseDirectory, type HostInterface, type HostPaths, type HostFs } from "../host_interface";

export interface ContractEnvironment {
  /** An address that answers GET with status 200 and the text "pong"; the HTTP case is skipped without one. */
  pingUrl?: string;
}

export interface ContractCase {
  name: string;
  run(host: HostInterface, env: ContractEnvironment): Promise<void>;
}

function check(condition: boolean, message: string): void {
  if (!condition) throw new Error(message);
}

function checkEqual(actual: unknown, expected: unknown, what: string): void {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

/** Awaits a rejection and answers its reason, which must be a non-empty text. */
async function rejection(promise: Promise<unknown>, what: string): Promise<string> {
  try {
    await promise;
  } catch (reason) {
    check(typeof reason === "string" && reason.length > 0, `${what}: the rejection is not an error text: ${String(reason)}`);
    return reason as string;
  }
  throw new Error(`${what}: expected a rejection`);
}

function nextEvent(host: HostInterface, name: string, timeoutMs = 2000): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${name}: no event within ${timeoutMs} ms`)), timeoutMs);
    void host.event.listen(name, (event) => {
      clearTimeout(timer);
      resolve(event.payload);
    }).then((unlisten) => setTimeout(unlisten, timeoutMs));
  });
}

function pieces(host: HostInterface): { fs: HostFs; path: HostPaths } {
  check(host.fs !== undefined && host.path !== undefined, "the host offers no files and paths plugins");
  return { fs: host.fs!, path: host.path! };
}

async function scratchFolder(host: HostInterface): Promise<string> {
  const { fs, path } = pieces(host);
  const folder = await path.join(await path.tempDir(), `quarn-contract-${Date.now()}-${Math.floor(Math.random() * 1e6)}`);
  await fs.mkdir(folder, { recursive: true });
  return folder;
}

const TRICKY_TEXT = 'a "quoted" \\ back\u2028slash Grüße ✓';

export const HOST_CONTRACT: readonly ContractCase[] = [
  {
    name: "the current window has a label",
    async run(host) {
      check(typeof host.window.label === "string" && host.window.label !== "", "window.label is not a text");
    },
  },
  {
    name: "an unknown command rejects with a text that names it",
    async run(host) {
      const reason = await rejection(host.core.invoke("no_such_command_for_the_contract"), "unknown command");
      check(reason.includes("no_such_command_for_the_contract"), `the text does not name the command: ${reason}`);
    },
  },
  {
    name: "ux_bridge_port answers null and install_kind a text",
    async run(host) {
      checkEqual(await host.core.invoke("ux_bridge_port"), null, "ux_bridge_port");
      check(typeof (await host.core.invoke("install_kind")) === "string", "install_kind is not a text");
    },
  },
  {
    name: "raw-body commands refuse JSON bodies and broken record lists",
    async run(host) {
      checkEqual(await rejection(host.core.invoke("clipboard_write", { text: "x" }), "clipboard_write"), "clipboard_write expects a raw byte payload", "clipboard_write");
      checkEqual(await rejection(host.core.invoke("mesh_op", {}), "mesh_op"), "mesh_op expects a raw byte payload", "mesh_op");
      checkEqual(await rejection(host.core.invoke("clipboard_write", Uint8Array.of(0, 9, 0)), "header"), "clipboard part header is truncated", "short header");
      checkEqual(await rejection(host.core.invoke("clipboard_write", Uint8Array.of(0, 4, 0, 0, 0, 65)), "part"), "clipboard part is truncated", "short part");
      checkEqual(await rejection(host.core.invoke("clipboard_write", Uint8Array.of(9, 0, 0, 0, 0)), "kind"), "unknown clipboard part 9", "unknown kind");
    },
  },
  {
    name: "an event sent to this window arrives with its payload intact",
    async run(host) {
      const payload = { path: TRICKY_TEXT, list: [1, 2.5, null, true] };
      const arrived = nextEvent(host, "contract-to-window");
      await host.event.emitTo(host.window.label, "contract-to-window", payload);
      checkEqual(await arrived, payload, "payload");
    },
  },
  {
    name: "a global event reaches this window, and unlisten stops delivery",
    async run(host) {
      const arrived = nextEvent(host, "contract-global");
      await host.event.emit("contract-global", TRICKY_TEXT);
      checkEqual(await arrived, TRICKY_TEXT, "payload");
      let late = 0;
      const unlisten = await host.event.listen("contract-unlisten", () => late++);
      unlisten();
      await host.event.emit("contract-unlisten", 1);
      await new Promise((resolve) => setTimeout(resolve, 50));
      checkEqual(late, 0, "events after unlisten");
    },
  },
  {
    name: "the window object's emit reaches listeners on that window",
    async run(host) {
      const ref = host.windows ? await host.windows.getByLabel(host.window.label) : null;
      check(ref !== null, "windows.getByLabel does not find the own window");
      const arrived = new Promise((resolve) => void ref!.once("contract-ref", (event) => resolve(event.payload)));
      await ref!.emit("contract-ref", { n: 1 });
      checkEqual(await arrived, { n: 1 }, "payload");
      checkEqual(await host.windows!.getByLabel("no-such-window-for-the-contract"), null, "a missing label");
      const labels = (await host.windows!.getAll()).map((w) => w.label);
      check(labels.includes(host.window.label), "windows.getAll lacks the own window");
    },
  },
  {
    name: "the folders are absolute and join and dirname agree",
    async run(host) {
      const { path } = pieces(host);
      for (const folder of [await path.appConfigDir(), await path.appDataDir(), await path.tempDir(), await path.documentDir()]) {
        check(folder.startsWith("/") || /^[A-Za-z]:[\\/]/.test(folder), `not an absolute folder: ${folder}`);
      }
      const temp = await path.tempDir();
      const inner = await path.join(temp, "a", "b.txt");
      checkEqual(await path.dirname(inner), await path.join(temp, "a"), "dirname of a join");
      check(path.sep() === "/" || path.sep() === "\\", "sep is not a separator");
    },
  },
  {
    name: "files: write, read, list, stat, rename and remove inside a folder",
    async run(host) {
      const { fs, path } = pieces(host);
      const folder = await scratchFolder(host);
      try {
        const bytesFile = await path.join(folder, "data.bin");
        const textFile = await path.join(folder, "sub", "text.txt");
        await fs.writeFile(bytesFile, Uint8Array.of(0, 1, 254, 255));
        checkEqual(Array.from(await fs.readFile(bytesFile)), [0, 1, 254, 255], "bytes read back");
        await fs.mkdir(await path.join(folder, "sub"), { recursive: true });
        await fs.writeTextFile(textFile, TRICKY_TEXT);
        checkEqual(await fs.readTextFile(textFile), TRICKY_TEXT, "text read back");
        checkEqual((await fs.stat(bytesFile)).size, 4, "size");
        const entries = (await fs.readDir(folder)).sort((a, b) => a.name.localeCompare(b.name));
        checkEqual(entries, [{ name: "data.bin", isFile: true, isDirectory: false }, { name: "sub", isFile: false, isDirectory: true }], "folder listing");
        const renamed = await path.join(folder, "moved.bin");
        await fs.rename(bytesFile, renamed);
        checkEqual([await fs.exists(bytesFile), await fs.exists(renamed)], [false, true], "existence after rename");
        await rejection(fs.remove(await path.join(folder, "sub")), "removing a full folder without recursion");
        await rejection(fs.readFile(bytesFile), "reading a missing file");
        await rejection(fs.writeFile(await path.join(folder, "missing", "x.bin"), Uint8Array.of(1)), "writing into a missing folder");
      } finally {
        await fs.remove(folder, { recursive: true });
      }
      checkEqual(await fs.exists(folder), false, "the folder after a recursive remove");
    },
  },
  {
    name: "relative paths with a base folder resolve without failing",
    async run(host) {
      const { fs } = pieces(host);
      checkEqual(await fs.exists("quarn-contract-no-such-file.json", { baseDir: BaseDirectory.AppConfig }), false, "config folder");
      checkEqual(await fs.exists("quarn-contract-no-such-file.json", { baseDir: BaseDirectory.AppData }), false, "data folder");
    },
  },
  {
    name: "the OS plugin names a known platform",
    async run(host) {
      check(host.os !== undefined, "the host offers no OS plugin");
      check(["windows", "linux", "macos"].includes(await host.os!.platform()), "unknown platform");
    },
  },
  {
    name: "the clipboard keeps a text",
    async run(host) {
      check(host.clipboardManager !== undefined, "the host offers no clipboard plugin");
      await host.clipboardManager!.writeText(TRICKY_TEXT);
      checkEqual(await host.clipboardManager!.readText(), TRICKY_TEXT, "clipboard text");
    },
  },
  {
    name: "menu check items keep their state",
    async run(host) {
      check(host.menu !== undefined, "the host offers no menu interface");
      const item = await host.menu!.newCheckItem({ id: "contract-check", text: "Check", checked: false });
      checkEqual(item.id, "contract-check", "id");
      checkEqual(await item.isChecked(), false, "initial state");
      await item.setChecked(true);
      checkEqual(await item.isChecked(), true, "state after set");
      const submenu = await host.menu!.newSubmenu({ id: "contract-sub", text: "Sub" });
      await submenu.append([item, await host.menu!.newPredefinedItem({ item: "Separator" })]);
    },
  },
  {
    name: "HTTP fetch answers with the browser's response shape",
    async run(host, env) {
      if (!env.pingUrl) return;
      check(host.http !== undefined, "the host offers no HTTP plugin");
      const response = await host.http!.fetch(env.pingUrl);
      checkEqual([response.ok, response.status, await response.text()], [true, 200, "pong"], "response");
    },
  },
];
