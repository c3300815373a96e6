// `ExternalLink`: links of class "external-link" or "affiliate-link" open in
// the system browser, after a confirmation while the matching setting asks
// for one. The confirmation can switch the question or the links off; the
// links show or hide as the settings change.
import { tr } from "../i18n/page_translator";
import { platformBridge } from "../platform_bridge";
import type { SettingsRegistry } from "../settings/settings_registry";
import { Checkbox } from "./controls";
import { confirmDialog } from "./message_dialogs";
import { namedIconSvg } from "./icons";

export type LinkKind = "external" | "affiliate";

const SETTINGS = {
  external: { confirm: "externalLinks.confirmExternal", show: "externalLinks.showExternal" },
  affiliate: { confirm: "externalLinks.confirmAffiliate", show: "externalLinks.showAffiliate" },
} as const;

const TEXTS = {
  external: {
    title: ["external-link/external-title", "Open external link?"],
    message: ["external-link/external-message", "You are about to open an external link and leave this site."],
    marked: ["external-link/external-marked", "External links are marked with the following icon:"],
    hide: ["external-link/hide-external", "Don't show external links"],
    colour: "#36c",
  },
  affiliate: {
    title: ["external-link/affiliate-title", "Open affiliate link?"],
    message: ["external-link/affiliate-message", "You are about to open an affiliate link and leave this site."],
    marked: ["external-link/affiliate-marked", "Affiliate links are marked with the following icon:"],
    hide: ["external-link/hide-affiliate", "Don't show affiliate links"],
    colour: "#c33",
  },
} as const;

const text = ([key, english]: readonly [string, string]) => tr(key, english);

/** The group "externalLinks" under "general" with its four settings. */
export function registerExternalLinkSettings(registry: SettingsRegistry): void {
  registry.addChildGroup("general", { id: "externalLinks", title: "External Links" });
  registry.registerBoolean(SETTINGS.external.confirm, "externalLinks", "Confirm external links", "Asks before an external link opens", true);
  registry.registerBoolean(SETTINGS.affiliate.confirm, "externalLinks", "Confirm affiliate links", "Asks before an affiliate link opens", true);
  registry.registerBoolean(SETTINGS.external.show, "externalLinks", "Show external links", "Shows links to other sites", true);
  registry.registerBoolean(SETTINGS.affiliate.show, "externalLinks", "Show affiliate links", "Shows links to shops that pay for referrals", true);
}

export function linkKindOf(element: Element): LinkKind | null {
  if (element.classList.contains("affiliate-link")) return "affiliate";
  if (element.classList.contains("external-link")) return "external";
  return null;
}

/** Shows or hides the links of each kind after the show settings. */
function showLinks(registry: SettingsRegistry): void {
  const root = document.documentElement;
  root.classList.toggle("hide-external-links", !registry.getBoolean(SETTINGS.external.show));
  root.classList.toggle("hide-affiliate-links", !registry.getBoolean(SETTINGS.affiliate.show));
}

/** Asks before a link opens; answers whether to open it. */
async function confirmLink(kind: LinkKind, registry: SettingsRegistry, save: () => Promise<void>): Promise<boolean> {
  const texts = TEXTS[kind];
  const explanation = document.createElement("div");
  explanation.className = "external-link-explanation";
  const marked = document.createElement("span");
  marked.textContent = text(texts.marked);
  explanation.append(marked, namedIconSvg("external-link", { width: 14, height: 14, strokeWidth: 9, color: texts.colour }));
  const dontAsk = new Checkbox(tr("external-link/dont-ask", "Don't ask again"));
  const dontShow = new Checkbox(text(texts.hide));
  const result = await confirmDialog(text(texts.message), {
    title: text(texts.title),
    okText: tr("external-link/open", "Open link"),
    cancelText: tr("external-link/cancel", "Cancel"),
    extraContent: [explanation, dontAsk.element(), dontShow.element()],
  });
  if (dontAsk.checked || dontShow.checked) {
    if (dontAsk.checked) registry.setBoolean(SETTINGS[kind].confirm, false);
    if (dontShow.checked) registry.setBoolean(SETTINGS[kind].show, false);
    showLinks(registry);
    await save();
  }
  return result === "OK";
}

/** Handles clicks on external and affiliate links anywhere in the page; the answer stops it. */
export function installExternalLinks(registry: SettingsRegistry, save: () => Promise<void>): () => void {
  showLinks(registry);
  const stopFollowing = registry.addListener(() => showLinks(registry));
  const onClick = async (event: MouseEvent) => {
    const link = event.target instanceof Element ? event.target.closest("a.external-link, a.affiliate-link") : null;
    if (!(link instanceof HTMLAnchorElement)) return;
    const kind = linkKindOf(link)!;
    event.preventDefault();
    const address = link.href;
    try {
      if (registry.getBoolean(SETTINGS[kind].confirm) && !(await confirmLink(kind, registry, save))) return;
    } catch (error) {
      console.error("ExternalLink: error handling click", error);
    }
    platformBridge().openUrlInBrowser(address);
  };
  document.addEventListener("click", onClick);
  return () => {
    stopFollowing();
    document.removeEventListener("click", onClick);
  };
}
