// The rating prompt (never visible in the desktop build).
export { ReviewPromptModal as default } from '../../shell/preferences/reviewPrompt';
