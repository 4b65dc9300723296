# Sourced by the scripts that run clang-tidy and clang-format: finds the
# pinned LLVM version's tools and installs them from Debian when missing.
# These are developer tools; the test command does not need them.
#   QEL_LLVM_VERSION  the LLVM version (default below)
qel_llvm_version="${QEL_LLVM_VERSION:-19}"

# qel_clang_tool NAME: prints the path of NAME-<version>, installing the
# package that holds it when it is not there.
qel_clang_tool() {
  local name="$1" tool="$1-$qel_llvm_version" package
  if ! command -v "$tool" >/dev/null; then
    case "$name" in
      clang-format) package="clang-format-$qel_llvm_version" ;;
      *) package="clang-tidy-$qel_llvm_version" ;;
    esac
    echo "installing $package for $tool" >&2
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get install -y "$package" >&2
  fi
  command -v "$tool"
}
