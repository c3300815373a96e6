// Entry of the main bundle that every application window loads. The layers above
// the platform join the start sequence through the hooks passed here.
import { startPage } from "./platform/startup";

void startPage({});
