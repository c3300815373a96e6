// Tab view: tabs in a header strip with scroll buttons that show while the
// strip overflows; the selected tab's content is built on selection and the
// content of the tab left is dropped.
import { tr } from "../../platform/i18n/page_translator";

export interface TabSpec {
  id: string;
  title: string;
  /** Builds the tab's content each time it is selected. */
  build(): HTMLElement;
}

export class TabView {
  readonly element: HTMLElement;
  private readonly strip: HTMLElement;
  private readonly body: HTMLElement;
  private readonly left: HTMLButtonElement;
  private readonly right: HTMLButtonElement;
  private current: string | undefined;
  private observer: ResizeObserver | undefined;

  constructor(private readonly tabs: readonly TabSpec[], private readonly onSelect?: (id: string) => void) {
    this.element = document.createElement("div");
    this.element.className = "tab-view";
    const header = document.createElement("div");
    header.className = "tab-view-header";
    this.strip = document.createElement("div");
    this.strip.className = "tab-view-strip";
    this.strip.setAttribute("role", "tablist");
    const scroller = (className: string, text: string, hint: string, step: number) => {
      const button = document.createElement("button");
      button.type = "button";
      button.className = className;
      button.textContent = text;
      button.title = hint;
      button.hidden = true;
      button.addEventListener("click", () => this.strip.scrollBy({ left: step, behavior: "smooth" }));
      return button;
    };
    this.left = scroller("tab-view-scroll-left", "‹", tr("tab-view/scroll-left", "Scroll left"), -120);
    this.right = scroller("tab-view-scroll-right", "›", tr("tab-view/scroll-right", "Scroll right"), 120);
    for (const tab of tabs) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "tab-view-tab";
      button.dataset.tab = tab.id;
      button.setAttribute("role", "tab");
      button.textContent = tab.title;
      button.addEventListener("click", () => this.select(tab.id));
      this.strip.append(button);
    }
    header.append(this.left, this.strip, this.right);
    this.body = document.createElement("div");
    this.body.className = "tab-view-body";
    this.body.setAttribute("role", "tabpanel");
    this.element.append(header, this.body);
    if (typeof ResizeObserver !== "undefined") {
      this.observer = new ResizeObserver(() => this.showScrollers());
      this.observer.observe(this.strip);
    }
    if (tabs[0] !== undefined) this.select(tabs[0].id);
  }

  get selected(): string | undefined {
    return this.current;
  }

  /** Shows the tab, building its content anew. */
  select(id: string): void {
    const tab = this.tabs.find((t) => t.id === id);
    if (tab === undefined) return;
    this.current = id;
    for (const button of this.strip.querySelectorAll<HTMLElement>(".tab-view-tab")) {
      const on = button.dataset.tab === id;
      button.classList.toggle("selected", on);
      button.setAttribute("aria-selected", String(on));
    }
    this.body.replaceChildren(tab.build());
    this.onSelect?.(id);
  }

  /** Builds the selected tab again. */
  rebuild(): void {
    if (this.current !== undefined) this.select(this.current);
  }

  private showScrollers(): void {
    const overflow = this.strip.scrollWidth > this.strip.clientWidth + 1;
    this.left.hidden = !overflow;
    this.right.hidden = !overflow;
  }

  destroy(): void {
    this.observer?.disconnect();
    this.element.remove();
  }
}
