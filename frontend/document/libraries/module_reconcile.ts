// After a plan is opened: the track-system libraries it carries that the
// user's library does not have are offered once — "Use for this plan only"
// (remembered for this version of the library) or "Add to my library" (saved
// as the user's own module). A remembered answer for the same version is
// used without asking.
import { tr } from "../../platform/i18n/page_translator";
import type { DocumentNode } from "../syntax/document_node";
import { moduleFingerprint } from "./fingerprints";
import { decisionFor, type Decision } from "./reconcile_decisions";

/** The fingerprint of a library the user's library has no version of. */
export const NO_LIBRARY_VERSION = "none";

export interface CarriedModule {
  name: string;
  /** The carried copy (legacy form). */
  document: DocumentNode;
}

export interface ModuleReconcileDeps {
  /** The libraries the opened plan carries. */
  carried(): CarriedModule[];
  /** Whether the library store holds a version of its own (shipped, the user's, or made in this session). */
  hasOwnVersion(name: string): boolean;
  decisions: { read(): Promise<Decision[]>; remember(decision: Decision): Promise<void> };
  /** Asks about a library the user does not have. */
  askNotInLibrary(name: string): Promise<"use-plan" | "install-from-plan">;
  /** Saves the plan's copy as the user's own module. */
  installFromPlan(name: string): Promise<void>;
}

/** Settles every carried library the store has no version of; answers the choices by name. */
export async function reconcileCarriedModules(deps: ModuleReconcileDeps): Promise<Map<string, string>> {
  const choices = new Map<string, string>();
  const missing = deps.carried().filter((module) => module.name !== "" && !deps.hasOwnVersion(module.name));
  if (missing.length === 0) return choices;
  const decisions = await deps.decisions.read();
  for (const module of missing) {
    const plan = moduleFingerprint(module.document);
    const remembered = decisionFor(decisions, "modules", module.name, plan, NO_LIBRARY_VERSION);
    const choice = remembered ?? (await deps.askNotInLibrary(module.name));
    choices.set(module.name, choice);
    if (choice === "install-from-plan") await deps.installFromPlan(module.name);
    else if (remembered === undefined) await deps.decisions.remember({ kind: "modules", name: module.name, plan, library: NO_LIBRARY_VERSION, choice });
  }
  return choices;
}

/** The question's texts for a library the user does not have. */
export function notInLibraryTexts(name: string): { title: string; message: string; planOnly: string; install: string } {
  const t = (key: string, english: string) => tr(`library-reconcile/${key}`, english);
  return {
    title: t("not-in-library-title", "Module in this plan"),
    message: t("not-in-library", 'This plan uses the module "{0}", which is not in your module library.').replace("{0}", name),
    planOnly: t("use-plan", "Use for this plan only"),
    install: t("install-from-plan", "Add to my library"),
  };
}
