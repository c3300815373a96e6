// Reading a float array parameter as builders use it: its positive entries
// up to a bound (entries beyond it stay in the file, unbuilt).
import { ArrayValue } from "../../document/properties/parameter_set";
import type { ParameterView } from "../framework/parameter_view";

/** The positive numbers among the first `bound` entries of the array parameter. */
export function positiveEntries(view: ParameterView, name: string, bound: number): number[] {
  const stored = view.parameters.valueElement(name);
  const entries = stored instanceof ArrayValue ? stored.entries.slice(0, bound).map((entry) => (entry as unknown as { value?: unknown }).value) : [];
  return entries.filter((value): value is number => typeof value === "number" && value > 0);
}

/** Whether the array parameter stores any entry. */
export function hasEntries(view: ParameterView, name: string): boolean {
  const stored = view.parameters.valueElement(name);
  return stored instanceof ArrayValue && stored.entries.length > 0;
}
