/*
 * Turns one list of names into what is needed to call libcrypto through a table filled at run
 * time. The list is expanded into the slots of Functions, into the lookups in load, and into a
 * constant per name in ossl that is called like the header's function. Such a call enters a
 * forwarder, which gets the table from functions(), reads its slot and passes the arguments on.
 * The call that first needs the table therefore opens the library, and it can throw where the C
 * function could not. The helpers at the end do the work of header macros and add type checks for
 * stacks.
 */
#pragma once

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

// Every libcrypto function the program calls. The library is opened on the first call, not with
// the program: loading and relocating it would lengthen every start-up, and start-up never signs,
// verifies or digests anything. A function missing here fails the program's link, since the
// program does not link the library.
#define HV_LIBCRYPTO_FUNCTIONS(X)                                                                            \
    X(ASN1_ENUMERATED_free)                                                                                  \
    X(ASN1_ENUMERATED_get)                                                                                   \
    X(ASN1_OBJECT_free)                                                                                      \
    X(ASN1_OCTET_STRING_free)                                                                                \
    X(ASN1_OCTET_STRING_new)                                                                                 \
    X(ASN1_OCTET_STRING_set)                                                                                 \
    X(ASN1_STRING_get0_data)                                                                                 \
    X(ASN1_STRING_length)                                                                                    \
    X(ASN1_STRING_to_UTF8)                                                                                   \
    X(ASN1_TIME_free)                                                                                        \
    X(ASN1_TIME_set)                                                                                         \
    X(ASN1_TIME_to_tm)                                                                                       \
    X(ASN1_TYPE_free)                                                                                        \
    X(ASN1_get_object)                                                                                       \
    X(BIO_ctrl)                                                                                              \
    X(BIO_free)                                                                                              \
    X(BIO_free_all)                                                                                          \
    X(BIO_new)                                                                                               \
    X(BIO_new_file)                                                                                          \
    X(BIO_new_mem_buf)                                                                                       \
    X(BIO_s_mem)                                                                                             \
    X(CMS_ContentInfo_free)                                                                                  \
    X(CMS_SignerInfo_cert_cmp)                                                                               \
    X(CMS_add1_signer)                                                                                       \
    X(CMS_final)                                                                                             \
    X(CMS_get0_SignerInfos)                                                                                  \
    X(CMS_get0_signers)                                                                                      \
    X(CMS_get0_type)                                                                                         \
    X(CMS_get1_certs)                                                                                        \
    X(CMS_is_detached)                                                                                       \
    X(CMS_sign)                                                                                              \
    X(CMS_signed_add1_attr_by_NID)                                                                           \
    X(CMS_signed_get_attr)                                                                                   \
    X(CMS_signed_get_attr_by_NID)                                                                            \
    X(CMS_verify)                                                                                            \
    X(CRYPTO_free)                                                                                           \
    X(ERR_clear_error)                                                                                       \
    X(ERR_error_string_n)                                                                                    \
    X(ERR_get_error)                                                                                         \
    X(EVP_Digest)                                                                                            \
    X(EVP_PKEY_free)                                                                                         \
    X(EVP_get_digestbyname)                                                                                  \
    X(EVP_md5)                                                                                               \
    X(EVP_sha1)                                                                                              \
    X(OBJ_find_sigid_algs)                                                                                   \
    X(OBJ_nid2sn)                                                                                            \
    X(OBJ_obj2nid)                                                                                           \
    X(OBJ_obj2txt)                                                                                           \
    X(OBJ_txt2obj)                                                                                           \
    X(OPENSSL_sk_free)                                                                                       \
    X(OPENSSL_sk_new_null)                                                                                   \
    X(OPENSSL_sk_num)                                                                                        \
    X(OPENSSL_sk_pop_free)                                                                                   \
    X(OPENSSL_sk_push)                                                                                       \
    X(OPENSSL_sk_value)                                                                                      \
    X(PEM_read_bio_PrivateKey)                                                                               \
    X(PEM_read_bio_X509)                                                                                     \
    X(PEM_read_bio_X509_CRL)                                                                                 \
    X(PKCS7_free)                                                                                            \
    X(X509V3_EXT_print)                                                                                      \
    X(X509_ALGOR_get0)                                                                                       \
    X(X509_ATTRIBUTE_count)                                                                                  \
    X(X509_ATTRIBUTE_get0_type)                                                                              \
    X(X509_CRL_free)                                                                                         \
    X(X509_CRL_get0_by_cert)                                                                                 \
    X(X509_CRL_get0_lastUpdate)                                                                              \
    X(X509_CRL_get0_nextUpdate)                                                                              \
    X(X509_CRL_get_issuer)                                                                                   \
    X(X509_CRL_verify)                                                                                       \
    X(X509_EXTENSION_create_by_OBJ)                                                                          \
    X(X509_EXTENSION_free)                                                                                   \
    X(X509_EXTENSION_get_data)                                                                               \
    X(X509_EXTENSION_get_object)                                                                             \
    X(X509_NAME_ENTRY_get_data)                                                                              \
    X(X509_NAME_ENTRY_get_object)                                                                            \
    X(X509_NAME_ENTRY_set)                                                                                   \
    X(X509_NAME_cmp)                                                                                         \
    X(X509_NAME_entry_count)                                                                                 \
    X(X509_NAME_get_entry)                                                                                   \
    X(X509_REVOKED_get0_revocationDate)                                                                      \
    X(X509_REVOKED_get_ext_d2i)                                                                              \
    X(X509_STORE_CTX_free)                                                                                   \
    X(X509_STORE_CTX_get0_chain)                                                                             \
    X(X509_STORE_CTX_get_error)                                                                              \
    X(X509_STORE_CTX_get_ex_data)                                                                            \
    X(X509_STORE_CTX_init)                                                                                   \
    X(X509_STORE_CTX_new)                                                                                    \
    X(X509_STORE_CTX_set_ex_data)                                                                            \
    X(X509_STORE_CTX_set_flags)                                                                              \
    X(X509_STORE_CTX_set_time)                                                                               \
    X(X509_STORE_CTX_set_verify_cb)                                                                          \
    X(X509_STORE_add_cert)                                                                                   \
    X(X509_STORE_add_crl)                                                                                    \
    X(X509_STORE_free)                                                                                       \
    X(X509_STORE_new)                                                                                        \
    X(X509_STORE_set_purpose)                                                                                \
    X(X509_check_issued)                                                                                     \
    X(X509_check_private_key)                                                                                \
    X(X509_dup)                                                                                              \
    X(X509_free)                                                                                             \
    X(X509_get0_authority_key_id)                                                                            \
    X(X509_get0_notAfter)                                                                                    \
    X(X509_get0_notBefore)                                                                                   \
    X(X509_get0_pubkey)                                                                                      \
    X(X509_get0_pubkey_bitstr)                                                                               \
    X(X509_get0_serialNumber)                                                                                \
    X(X509_get0_signature)                                                                                   \
    X(X509_get_X509_PUBKEY)                                                                                  \
    X(X509_get_ext)                                                                                          \
    X(X509_get_ext_count)                                                                                    \
    X(X509_get_extended_key_usage)                                                                           \
    X(X509_get_extension_flags)                                                                              \
    X(X509_get_issuer_name)                                                                                  \
    X(X509_get_signature_nid)                                                                                \
    X(X509_get_subject_name)                                                                                 \
    X(X509_verify_cert)                                                                                      \
    X(d2i_ASN1_TYPE)                                                                                         \
    X(d2i_CMS_ContentInfo)                                                                                   \
    X(d2i_CMS_bio)                                                                                           \
    X(d2i_PKCS7)                                                                                             \
    X(d2i_X509)                                                                                              \
    X(d2i_X509_CRL_bio)                                                                                      \
    X(d2i_X509_bio)                                                                                          \
    X(i2d_ASN1_INTEGER)                                                                                      \
    X(i2d_CMS_ContentInfo)                                                                                   \
    X(i2d_X509)                                                                                              \
    X(i2d_X509_PUBKEY)

// Call sites write ossl::NAME(...) with the library's own types: each ossl::NAME has the type of
// the header's declaration and forwards to the function resolved at run time.
namespace ossl {

// The table behind the ossl names: a plain struct of function pointers, each with the type of the
// header's declaration. load starts with every slot null and fills them one by one; since a failed
// lookup throws, a table that reaches a caller has no slot left null.
struct Functions {
// The leading :: selects the header's global declaration rather than the member being declared
// under the same name. decltype does not evaluate its operand, so naming the function here creates
// no reference for the linker to satisfy. For X509_free the line becomes a member of type void
// (*)(X509*).
#define HV_LIBCRYPTO_SLOT(name) decltype(&::name) name;
    // Slots and lookups come from the same list, so a name added there gets both at once and the
    // two cannot drift apart. The order of the slots does not matter, because load finds each
    // function by name.
    HV_LIBCRYPTO_FUNCTIONS(HV_LIBCRYPTO_SLOT)
#undef HV_LIBCRYPTO_SLOT
};

// The library's functions, resolved once on the first use; throws platform::Error naming the
// library and the loader's reason when it cannot be opened or lacks a function.
const Functions& functions();

// Opens the library of that name and resolves every function: functions() with the program's
// library, tests with one that is missing or lacks the functions. Throws as functions() does.
Functions load(const char* libraryName);

namespace detail {

// Slot is a pointer to a member of Functions and Function is that member's type. The general form
// has no body on purpose of the specialisation below: a listed function with another shape, such
// as one with C variadic arguments, stops the build instead of getting a wrong forwarder.
template<auto Slot, typename Function> struct Forward;
// Splits the pointer type into result and parameters, so that call has exactly the signature of
// the library function. With &Functions::X509_free and void (*)(X509*), Result is void, Arguments
// is X509*, and call becomes void call(X509*).
template<auto Slot, typename Result, typename... Arguments> struct Forward<Slot, Result (*)(Arguments...)> {
    // functions() is asked on each call, not once when the constant is set up; this is what delays
    // loading until the first use. Later calls cost the check of an initialised static and one
    // indirect call. The inner parentheses are needed because a call binds tighter than ".*".
    // Returning the expression also works when Result is void.
    static Result call(Arguments... arguments) { return (functions().*Slot)(arguments...); }
};

} // namespace detail

// Each constant holds the address of a forwarder, not of the library function, so it is known at
// compile time: it needs no start-up code and does not load the library. Being an ordinary
// function pointer of the header's type, it can also be handed over as a callback, for instance
// ossl::X509_free as a freeing function. inline lets every source file that includes the header
// share one definition.
#define HV_LIBCRYPTO_CALL(name)                                                                              \
    inline constexpr decltype(&::name) name = &detail::Forward<&Functions::name, decltype(&::name)>::call;
// This expansion has to stand before the helpers below. The plain names they use, such as
// CRYPTO_free, then find the constants of this namespace; placed higher, the same text would bind
// to the global functions. As the constants are variables and not functions, argument-dependent
// lookup does not bring the global functions back in for arguments such as X509*.
HV_LIBCRYPTO_FUNCTIONS(HV_LIBCRYPTO_CALL)
#undef HV_LIBCRYPTO_CALL

// The headers' macros below call the library directly; these typed forms go through the table.

// OPENSSL_free: memory the library handed out (i2d_* output, ASN1_STRING_to_UTF8...).
inline void freeMemory(void* memory)
{
    // Memory allocated by the library has to return to its own allocator, not to free or delete. A
    // null pointer is accepted and does nothing. The file and line passed on are those of this
    // header, not of the caller.
    CRYPTO_free(memory, OPENSSL_FILE, OPENSSL_LINE);
}

// BIO_get_mem_data: the contents of a memory BIO and their length.
inline long memoryData(BIO* bio, char** data)
{
    // data receives a pointer into the buffer of the BIO, not a copy, so it can be used only until
    // the BIO is written to or freed. The text is not promised to end in a zero byte; the returned
    // length marks its end.
    return BIO_ctrl(bio, BIO_CTRL_INFO, 0, data);
}

// X509_STORE_CTX_set_app_data / X509_STORE_CTX_get_app_data.
inline void setAppData(X509_STORE_CTX* context, void* data)
{
    // Index 0 is the slot the library's app-data macros use, and appData has to read the same one.
    // The context keeps just the pointer: whatever it points to must stay alive while the context
    // can still hand it out.
    X509_STORE_CTX_set_ex_data(context, 0, data);
}
// The way for a verify callback, which is given the context but no argument of its own, to reach
// the state of the code that started the verification.
inline void* appData(X509_STORE_CTX* context)
{
    // The type is lost on the way through the context, so the caller must cast back to exactly the
    // type given to setAppData. The result is null when nothing was set.
    return X509_STORE_CTX_get_ex_data(context, 0);
}

// EVP_get_digestbynid.
inline const EVP_MD* digestByNid(int nid)
{
    // Goes from the number to the short name and from there to the digest: NID_sha256 gives
    // "SHA256", which is then looked up. The result is null when no digest is known by that name.
    // The digest belongs to the library and is not freed by the caller.
    return EVP_get_digestbyname(OBJ_nid2sn(nid));
}

// The sk_TYPE_* macros, for the stacks the program uses.
template<typename Stack> struct StackElement;
// STACK_OF(X509) names a struct that is declared but has no visible members, so the element type
// cannot be deduced from it and has to be written down here.
template<> struct StackElement<STACK_OF(X509)> {
    using Type = X509;
};
// Another kind of stack needs an entry like this one before the helpers below accept it.
template<> struct StackElement<STACK_OF(CMS_SignerInfo)> {
    using Type = CMS_SignerInfo;
};
// Naming the element type through this alias also acts as a filter: for a type without an entry
// above there is no Type, and a template that mentions it drops out of overload resolution.
template<typename Stack> using ElementOf = typename StackElement<Stack>::Type;

// The unnamed second parameter exists for that filter. Without it the cast below would accept a
// pointer to anything; with it, untyped on a pointer that is not to a known stack finds no
// matching function. For a pointer to a const stack this overload drops out too, as the entries
// are for the non-const types, and the next one is taken.
template<typename Stack, typename = ElementOf<Stack>> OPENSSL_STACK* untyped(Stack* stack)
{
    // The typed stack structs are labels over the one generic stack of the library, so the cast
    // changes the type and not the address. The header's own sk_ functions rely on the same
    // equivalence.
    return reinterpret_cast<OPENSSL_STACK*>(stack);
}
// Keeps const for the reading helpers: stackSize and stackAt take a const stack and can pass it on
// without casting const away.
template<typename Stack, typename = ElementOf<Stack>> const OPENSSL_STACK* untyped(const Stack* stack)
{
    return reinterpret_cast<const OPENSSL_STACK*>(stack);
}

// There is no argument to deduce Stack from, so the caller has to name it, as in
// newStack<STACK_OF(X509)>(). The new stack belongs to the caller, who ends it with freeStack or
// freeStackAndElements, depending on who owns the elements.
template<typename Stack, typename = ElementOf<Stack>> Stack* newStack()
{
    // The result is null when memory runs out; the cast passes that null through.
    return reinterpret_cast<Stack*>(OPENSSL_sk_new_null());
}
// A null stack gives -1 rather than 0. A loop from 0 while the index is below the size then runs
// zero times, but a test for equality with 0 would not catch it.
template<typename Stack> int stackSize(const Stack* stack)
{
    return OPENSSL_sk_num(untyped(stack));
}
// Lends the element: no reference is added, so it lives as long as its owner keeps it, and a
// caller that needs it longer must take its own copy or reference. The element is not const even
// when the stack is.
template<typename Stack> ElementOf<Stack>* stackAt(const Stack* stack, int index)
{
    // An index below 0 or not below the size, or a null stack, gives null. The library returns
    // void*, and the type comes from the entry for Stack.
    return static_cast<ElementOf<Stack>*>(OPENSSL_sk_value(untyped(stack), index));
}
// Stack is deduced from the first argument alone and fixes the type of the second, so pushing a
// CMS_SignerInfo onto a stack of X509 does not compile.
template<typename Stack> int stackPush(Stack* stack, ElementOf<Stack>* element)
{
    // Appends the pointer itself and adds no reference. The result is the new number of elements,
    // so the third successful push returns 3; zero or a negative number means that nothing was
    // added and the element is still the caller's to free.
    return OPENSSL_sk_push(untyped(stack), element);
}
// The stack only; its elements stay.
template<typename Stack> void freeStack(Stack* stack)
{
    // Right for a stack that merely lists objects owned elsewhere, such as the one
    // CMS_get0_signers returns; freeing the elements as well would release certificates the
    // message still uses. A null stack is accepted.
    OPENSSL_sk_free(untyped(stack));
}
// The stack and every element, each freed by the given function.
template<typename Stack> void freeStackAndElements(Stack* stack, void (*freeElement)(ElementOf<Stack>*))
{
    // The library stores elements as void* and so wants a function taking void*, hence the cast;
    // the parameter type has already tied freeElement to the element type of this stack. For X509,
    // ossl::X509_free gives up one reference per entry, so a certificate that is also held
    // elsewhere survives. Use this for stacks that own their elements, such as the one from
    // CMS_get1_certs, and do not touch the stack afterwards.
    OPENSSL_sk_pop_free(untyped(stack), reinterpret_cast<OPENSSL_sk_freefunc>(freeElement));
}

} // namespace ossl
