import { startWithHost } from "./main_road.browser.mjs";
export const tests = [{ name: "scratch", async run(page, baseUrl) {
  await startWithHost(page, baseUrl);
  const dead = await page.evaluate(() => {
    const k = window.quarn.frame.keyboard;
    const list = [...(k.commands?.values?.() ?? k.allCommands?.() ?? [])];
    return list.filter((c) => !c.action && !c.setActive).map((c) => `${c.id}[${c.mode ?? ""}](${(c.keys ?? []).join(",")})`);
  });
  console.log(dead.join("\n"));
}}];
