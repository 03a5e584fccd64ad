/** The rating prompt: never visible in the desktop build. */
export default function ReviewPromptModal() {
  return null;
}
