# Real clients against localcloud, run by node: graphql-js validating every client document
# against the schema, the public cloud SDK walking the user pool, the public live API client
# holding a tutor conversation, and localcloud's memory under ten 100 MB bodies. scripts/setup
# installs node, graphql-js and the SDKs.
find_program(VAMU_NODE NAMES node nodejs)
if(NOT VAMU_NODE)
    message(WARNING "node not found: the localcloud client tests will fail; run scripts/setup")
    set(VAMU_NODE node)
endif()
set(VAMU_CLIENT_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

add_test(NAME localcloud_client_documents
    COMMAND ${VAMU_NODE} ${VAMU_CLIENT_TESTS_DIR}/validate_documents.js
        ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/localcloud/schema/schema.graphql)
add_test(NAME localcloud_user_pool_sdk
    COMMAND ${VAMU_NODE} ${VAMU_CLIENT_TESTS_DIR}/user_pool_sdk_walk.js $<TARGET_FILE:localcloud>)
add_test(NAME localcloud_live_api
    COMMAND ${VAMU_NODE} ${VAMU_CLIENT_TESTS_DIR}/live_api_walk.js $<TARGET_FILE:localcloud>
        ${PROJECT_SOURCE_DIR}/src)
add_test(NAME localcloud_memory_under_large_bodies
    COMMAND ${VAMU_NODE} ${VAMU_CLIENT_TESTS_DIR}/memory_under_large_bodies.js
        $<TARGET_FILE:localcloud>)
set_tests_properties(localcloud_client_documents localcloud_user_pool_sdk localcloud_live_api
    localcloud_memory_under_large_bodies PROPERTIES TIMEOUT ${VAMU_TEST_TIMEOUT}
    ENVIRONMENT "NODE_NO_WARNINGS=1;${VAMU_SANITIZER_OPTIONS}")
if(VAMU_SANITIZE)
    # AddressSanitizer keeps freed memory aside (256 MB by default) to catch late uses; the
    # memory test measures the stand-in's own peak, so it keeps nothing aside.
    set_property(TEST localcloud_memory_under_large_bodies APPEND PROPERTY ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=0")
endif()
