import { describe, expect, it } from "vitest";
import { EditHistory } from "./edit_history";

describe("rail edit history", () => {
  it("undoes and redoes the states after each change; a change after an undo drops what was undone", () => {
    const history = new EditHistory<string>();
    history.start("chosen");
    expect([history.canUndo(), history.canRedo(), history.atChange()]).toEqual([false, false, false]);
    history.record("a");
    history.record("b");
    expect([history.undo(), history.undo(), history.undo()]).toEqual(["a", "chosen", undefined]);
    expect(history.atChange()).toBe(false);
    expect(history.redo()).toBe("a");
    history.record("c");
    expect([history.canRedo(), history.undo(), history.redo(), history.redo()]).toEqual([false, "a", "c", undefined]);
    history.start("other");
    expect(history.canUndo()).toBe(false);
  });
});
