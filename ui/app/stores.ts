// Every persisted store, registered before the first read-back: the shell's, the board's and each
// feature's `stores.ts`. The read-back itself runs in the registry's table order
// (shell/persistence/registry.ts), whatever the order of these imports.
import '../shell/stores';
import '../board/stores';
import '../books/stores';
import '../engine/stores';
import '../setup/stores';
