# shellcheck shell=bash
# Part of the end-to-end harness (sourced by lib.sh): a keymap in which every character
# the tests type has a key of its own.
#
# xdotool types a character that has no key by binding it to a spare key for that one key
# press and unbinding it afterwards. A client that reads the press before it has caught up
# with the mapping change gets a wrong or empty character, so under load a letter now and
# then goes missing. With every character on a key of the display's own keymap, loaded
# before the program starts, the keymap never changes while the tests type.

# The keys added to the display's keymap, each as its character without and with Shift,
# as on a real keyboard. Printable ASCII is on the display's US keys already. The last
# entry is the combining acute accent (U+0301) alone.
E2E_KEY_CHARS=(
    аА бБ вВ гГ ґҐ дД еЕ єЄ жЖ зЗ иИ іІ їЇ йЙ кК лЛ мМ нН оО пП рР сС тТ уУ фФ хХ
    цЦ чЧ шШ щЩ ьЬ юЮ яЯ ёЁ ъЪ ыЫ эЭ
    "ʼ’" «» –— № ́
)

# The keys from here on carry only multimedia keysyms the tests never press, and no
# modifier.
E2E_KEY_FIRST_CODE=208

# Loads the keys into the display's keymap, checks that the display took them, and turns
# key repeat off, so that a press held long on a busy machine stays one character.
e2e_load_keymap() {
    local LC_ALL=C.UTF-8
    local map="$E2E_DIR/keymap.xmodmap" code="$E2E_KEY_FIRST_CODE" key i cp
    local -a names want wanted=()
    : >"$map"
    for key in "${E2E_KEY_CHARS[@]}"; do
        names=()
        want=("$code" 0 0)
        for ((i = 0; i < ${#key}; i++)); do
            printf -v cp '%d' "'${key:i:1}"
            names+=("$(printf 'U%04X' "$cp")")
            # The keysym the display stores: Latin-1 has keysyms of its own code.
            want[i + 1]=$((cp <= 0xff ? cp : 0x1000000 + cp))
        done
        printf 'keycode %d = %s\n' "$code" "${names[*]}" >>"$map"
        wanted+=("${want[*]}")
        code=$((code + 1))
    done
    [ "$code" -le 256 ] || e2e_fail "the test keymap has more keys than the display has room for"
    xmodmap "$map" >"$E2E_DIR/logs/xmodmap.log" 2>&1 || e2e_fail "cannot load the test keymap"

    # Each key's code and first two keysyms, as the display has them now; and every
    # keysym on those two levels.
    local have="" kc v1 v2
    local -A on_key=()
    while read -r kc v1 _ v2 _; do
        [[ "$kc" =~ ^[0-9]+$ ]] || continue
        have+="|$kc $((${v1:-0})) $((${v2:-0}))"
        on_key[$((${v1:-0}))]=1 on_key[$((${v2:-0}))]=1
    done < <(xmodmap -pk)
    for key in "${wanted[@]}"; do
        [[ "$have|" == *"|$key|"* ]] || e2e_fail "the display did not take the test key ${key%% *}"
    done
    # Printable ASCII has keysyms of its own code.
    for ((cp = 0x20; cp <= 0x7e; cp++)); do
        [ -n "${on_key[$cp]:-}" ] || e2e_fail "the display has no key for ASCII $(printf '0x%02x' "$cp")"
    done
    xset r off || e2e_fail "cannot turn key repeat off"
}

# Fails unless every character of TEXT is on a key: printable ASCII or E2E_KEY_CHARS.
e2e_check_typable() {
    local LC_ALL=C.UTF-8
    local text="$1" all c n i
    printf -v all '%s' "${E2E_KEY_CHARS[@]}"
    for ((i = 0; i < ${#text}; i++)); do
        c="${text:i:1}"
        printf -v n '%d' "'$c"
        if ((n >= 0x20 && n <= 0x7e)) || [[ "$all" == *"$c"* ]]; then
            continue
        fi
        e2e_fail "no key for '$c' (U+$(printf '%04X' "$n")) in \"$text\": add it to E2E_KEY_CHARS"
    done
}
