// Widgets shared by the screens of every feature: the dialog frame and its action row, the
// confirmation dialog, the one-field dialog, the wooden tool button and the book item pager.
export { MODAL_BACKDROP, MODAL_MAX_WIDTH, MODAL_WIDE_MAX_WIDTH, ModalCard } from './ModalCard';
export type { ModalCardProps } from './ModalCard';
export { ModalActions, ModalTitle } from './ModalActions';
export type { ModalActionsProps } from './ModalActions';
export { ConfirmDialog, useConfirmDialog } from './ConfirmDialog';
export type { ConfirmDialogProps, ConfirmOptions } from './ConfirmDialog';
export { TextFieldDialog } from './TextFieldDialog';
export type { TextFieldDialogProps } from './TextFieldDialog';
export { ToolButton } from './ToolButton';
export type { ToolButtonProps } from './ToolButton';
export { ITEM_SWITCH_MS, ItemPagerBar, useItemPagerSwitch } from './ItemPagerBar';
export type { PagerBusy } from './ItemPagerBar';
