// The GTK menu bar the application exports over org.gtk.Menus, read with
// gdbus: the window checks find the bar's items and their actions in it.
const OBJECT_PATH = "/app/quarn/q";

/**
 * Every menu's items with label, action and the menu they open, by "group/menu";
 * `gdbus(args)` runs gdbus against the window's bus and answers its output.
 */
export function menuBar(gdbus) {
  const groups = Array.from({ length: 64 }, (_, i) => i).join(", ");
  // An item's icon comes as the bytes of a PNG picture; they are left out of the text parsed.
  const text = gdbus(["call", "--session", "--dest", "app.quarn.q", "--object-path", `${OBJECT_PATH}/menus/menubar`, "--method", "org.gtk.Menus.Start", `[${groups}]`]).replace(
    /'icon': <\('bytes', <\[byte [^\]]*\]>\)>/g,
    "'icon': <'png'>",
  );
  const menus = new Map();
  for (const [, group, menu, body] of text.matchAll(/\((?:uint32 )?(\d+), (?:uint32 )?(\d+), \[([^[\]]*)\]\)/g)) {
    const items = [...body.matchAll(/\{([^{}]*)\}/g)].map(([, dict]) => ({
      label: /'label': <'((?:[^'\\]|\\.)*)'>/.exec(dict)?.[1],
      action: /'action': <'([^']*)'>/.exec(dict)?.[1],
      icon: dict.includes("'icon': <'png'>"),
      opens: /':(?:submenu|section)': <\((?:uint32 )?(\d+), (?:uint32 )?(\d+)\)>/.exec(dict)?.slice(1).join("/"),
    }));
    menus.set(`${group}/${menu}`, items);
  }
  return menus;
}

/** Activates the application action of a bar item ("app.menu-item-7") over the bus. */
export function activateAction(gdbus, action) {
  return gdbus(["call", "--session", "--dest", "app.quarn.q", "--object-path", OBJECT_PATH, "--method", "org.gtk.Actions.Activate", action.replace(/^app\./, ""), "@av []", "@a{sv} {}"]);
}
