// The in-page menu bar: one button per top-level menu of the main menu; a
// button opens its menu as a popup below it, and the arrow keys at the top
// level of an open menu move to the next or previous menu of the bar.
import { translateMenuTitles } from "../../platform/i18n/translate_tree";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { openPopupMenu } from "../../platform/ui/popup_menu";

const APP_MENU_TITLE = "Quarn";

export class MenuBar {
  readonly element: HTMLElement;
  private menus: readonly MenuTreeEntry[] = [];
  private open = false;

  constructor() {
    this.element = document.createElement("nav");
    this.element.className = "menu-bar";
    this.element.setAttribute("role", "menubar");
  }

  /** Shows the tree's top-level menus. */
  setTree(tree: readonly MenuTreeEntry[]): void {
    this.menus = tree.filter((menu) => (menu.children?.length ?? 0) > 0);
    translateMenuTitles(this.menus);
    this.element.replaceChildren(
      ...this.menus.map((menu, index) => {
        const button = document.createElement("button");
        button.type = "button";
        button.className = "menu-bar-item";
        button.dataset.menuId = menu.id;
        button.setAttribute("role", "menuitem");
        button.setAttribute("aria-haspopup", "true");
        // The application menu has no title: it shows the program's name.
        button.textContent = menu.title || APP_MENU_TITLE;
        button.addEventListener("click", () => void this.openMenu(index));
        return button;
      }),
    );
  }

  /** Opens the menu at this position of the bar, and its neighbours on ArrowRight and ArrowLeft. */
  async openMenu(index: number): Promise<void> {
    if (this.open || this.menus.length === 0) return;
    let at = index;
    this.open = true;
    try {
      for (;;) {
        const button = this.element.children[at] as HTMLElement | undefined;
        const menu = this.menus[at];
        if (button === undefined || menu?.children === undefined) return;
        button.classList.add("open");
        const rect = button.getBoundingClientRect();
        const outcome = await openPopupMenu(menu.children, { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom }, { direction: "below" });
        button.classList.remove("open");
        if (outcome === "next") at = (at + 1) % this.menus.length;
        else if (outcome === "previous") at = (at - 1 + this.menus.length) % this.menus.length;
        else return;
      }
    } finally {
      this.open = false;
    }
  }
}
